#pragma once

#include "api/Problem.h"
#include "api/SupabaseAuth.h"
#include "api/TaldoClient.h"
#include "api/Tokens.h"
#include "runtime/Completion.h"
#include "sync/AuthState.h"
#include "sync/SecretStore.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace taldo::runtime {
class Clock;
}

namespace taldo::sync {

// Owns the athlete's signed-in session: the Tokens, the account lock the
// platform reported and the one token refresh that may be running.
// Home: the main thread; other threads reach it with runtime::callOn (the
// token provider of tokenProvider() does). Made once by the app core.
//
// - accessToken() answers from memory while 60 s or more remain, else
//   through the single shared refresh, which any number of callers join.
// - The refresh runs detached: cancelling its waiters does not stop it, and
//   it applies its own outcome here before waking them, unless a sign-in or
//   sign-out came first (then its result is dropped). A 400, 401 or 403
//   answer signs the athlete out; any other failure keeps the session.
// - The session lives in the secret store under "auth.tokens". Memory
//   changes first; the store calls follow one at a time in the order they
//   were made, so a removal never overtakes an earlier write. Their failures
//   are logged in "auth" and otherwise ignored.
// - No token material is ever logged.
class AuthSession : public QObject {
public:
    static constexpr std::string_view tokensKey = "auth.tokens";
    static constexpr std::chrono::seconds refreshMargin{60};

    // Reads the stored session once; an unreadable one counts as none (and
    // is left in the store). Makes no network call.
    static QCoro::Task<std::unique_ptr<AuthSession>> create(api::SupabaseAuth auth, std::shared_ptr<SecretStore> store,
                                                            runtime::Clock &clock, std::stop_token stop = {});
    ~AuthSession() override;

    AuthState state() const;

    QCoro::Task<void> requestCode(std::string email, std::stop_token stop = {});
    // On success the new session replaces any other; on failure nothing changes.
    QCoro::Task<void> signIn(std::string email, std::string code, std::stop_token stop = {});
    // Fails with 401 "Not signed in" or the refresh's Problem.
    QCoro::Task<std::string> accessToken(std::stop_token stop = {});
    // Refreshes whatever the expiry (after the REST API answered 401).
    QCoro::Task<std::string> forceRefresh(std::stop_token stop = {});
    // The local session is gone at once; the server logout is best effort.
    QCoro::Task<void> signOut(std::stop_token stop = {});
    // After a 402 or 403 of the REST API; ignored while signed out.
    void markLocked(std::int64_t status);
    void clearLocked();

    // Ends once every store call made so far has ended (for a clean quit).
    QCoro::Task<void> settled(std::stop_token stop = {});

    // For TaldoClient: awaits accessToken() on this session's thread, from
    // any thread. A deleted session answers 401 "Not signed in".
    api::TaldoClient::TokenProvider tokenProvider();

    static api::Problem notSignedIn();

private:
    struct StoreQueue;
    struct Refresh {
        std::uint64_t id = 0;
        runtime::Completion<api::Tokens> done;
    };

    AuthSession(api::SupabaseAuth auth, std::shared_ptr<SecretStore> store, runtime::Clock &clock);

    QCoro::Task<api::Tokens> refresh(std::stop_token stop);
    static QCoro::Task<void> runRefresh(api::SupabaseAuth auth, std::string refreshToken, QPointer<AuthSession> self,
                                        std::uint64_t id, runtime::Completion<api::Tokens> done);
    void applyRefresh(std::uint64_t id, const std::optional<api::Tokens> &fresh, const api::Problem *failure);
    void clear();
    void persist(const api::Tokens &tokens);

    api::SupabaseAuth m_auth;
    runtime::Clock &m_clock;
    std::shared_ptr<StoreQueue> m_store;
    std::optional<api::Tokens> m_tokens;
    std::optional<std::int64_t> m_lockedStatus;
    std::optional<Refresh> m_refresh;
    std::uint64_t m_nextRefreshId = 0;
    std::int64_t m_generation = 0;
    std::int64_t m_refreshGeneration = 0;
};

} // namespace taldo::sync
