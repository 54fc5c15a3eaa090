/*
 * Keeps the tokens of a signed-in user in memory, renews them through the auth service and mirrors
 * each change to the secret store. Callers who need a new token share one detached refresh, whose
 * result reaches the session through applyRefresh before the waiters wake. Sign-in and clear()
 * raise m_generation, which is how a refresh begun for earlier tokens is recognised and ignored.
 * Store calls pass through a queue that runs them one after another, and settled() waits for the
 * newest of them.
 */
#include "sync/AuthSession.h"

#include "runtime/Clock.h"
#include "runtime/Errors.h"
#include "runtime/Executor.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <deque>
#include <exception>

namespace taldo::sync {

// The store calls of the session, run one at a time in the order they were
// made. Shared with the task that runs them, so that calls made just before
// the session goes away still reach the store.
struct AuthSession::StoreQueue {
    struct Call {
        std::optional<SecretStore::Bytes> write; // nothing: remove
        runtime::Completion<void> done;
    };

    // `last` starts out completed, so settled() has nothing to wait for before the first call.
    explicit StoreQueue(std::shared_ptr<SecretStore> s) : store(std::move(s)) { last.complete(); }

    void enqueue(std::optional<SecretStore::Bytes> write)
    {
        calls.push_back(Call{std::move(write), {}});
        // The copy shares its state with the queued call and completes along with it.
        last = calls.back().done;
        // One drain runs at a time. A call made while it waits for the store is picked up by its
        // loop, so a removal queued after a write cannot overtake it.
        if (!draining) {
            draining = true;
            runtime::detach(drain(queue()), "auth store", runtime::lcAuth);
        }
    }

    // The drain task holds this strong reference, which keeps the queue alive after the session is
    // gone. The member itself is weak, or the queue would own itself.
    std::shared_ptr<StoreQueue> queue() { return self.lock(); }

    static QCoro::Task<void> drain(std::shared_ptr<StoreQueue> q)
    {
        const std::string key(tokensKey);
        while (!q->calls.empty()) {
            Call call = std::move(q->calls.front());
            q->calls.pop_front();
            const bool writing = call.write.has_value();
            try {
                if (writing) {
                    auto storing = q->store->write(key, std::move(*call.write));
                    co_await std::move(storing);
                } else {
                    auto removing = q->store->remove(key);
                    co_await std::move(removing);
                }
            } catch (const std::exception &e) {
                if (writing)
                    qCCritical(runtime::lcAuth, "keychain write failed: %s", e.what());
                else
                    qCDebug(runtime::lcAuth, "keychain delete failed: %s", e.what());
            }
            // Reached after a failure too: waiting for a call means it was tried, not that it
            // succeeded.
            call.done.complete();
        }
        // Nothing suspends between the empty test and this line, so a call enqueued on this thread
        // is either seen by the loop or starts a new drain.
        q->draining = false;
    }

    std::shared_ptr<SecretStore> store;
    std::weak_ptr<StoreQueue> self;
    std::deque<Call> calls;
    bool draining = false;
    runtime::Completion<void> last;
};

namespace {

// The answers to a refresh that end the session. Others, such as 500 or the 0 used for network
// errors, leave the tokens in place.
bool rejectsSession(std::int64_t status)
{
    return status == 400 || status == 401 || status == 403;
}

// Runs accessToken on the session's own thread, as its assertion demands, for callers on other
// threads.
QCoro::Task<std::string> tokenOn(AuthSession *session, std::stop_token stop)
{
    auto asking = runtime::callOn(
        session, [session](std::stop_token s) { return session->accessToken(std::move(s)); }, std::move(stop));
    co_return co_await std::move(asking);
}

} // namespace

api::Problem AuthSession::notSignedIn()
{
    return api::Problem(401, "Not signed in");
}

AuthSession::AuthSession(api::SupabaseAuth auth, std::shared_ptr<SecretStore> store, runtime::Clock &clock)
    : m_auth(std::move(auth)), m_clock(clock), m_store(std::make_shared<StoreQueue>(std::move(store)))
{
    // Must be set before the first enqueue: without it queue() returns null and the drain would
    // have nothing to work on.
    m_store->self = m_store;
}

AuthSession::~AuthSession() = default;

QCoro::Task<std::unique_ptr<AuthSession>> AuthSession::create(api::SupabaseAuth auth,
                                                              std::shared_ptr<SecretStore> store,
                                                              runtime::Clock &clock, std::stop_token stop)
{
    std::unique_ptr<AuthSession> session(new AuthSession(std::move(auth), store, clock));
    std::optional<SecretStore::Bytes> stored;
    try {
        auto reading = store->read(std::string(tokensKey), std::move(stop));
        stored = co_await std::move(reading);
    } catch (const runtime::CancelledError &) {
        // Cancelling goes to the caller and is not mistaken for being signed out.
        throw;
    } catch (const std::exception &) {
        // An unreadable store is no session; the next sign-in writes anew.
    }
    if (stored) {
        try {
            session->m_tokens = core::json::decodeText<api::Tokens>(
                std::string_view(reinterpret_cast<const char *>(stored->data()), stored->size()));
        } catch (const std::exception &) {
            // Left in the store as it is: the next sign-in overwrites it.
        }
    }
    co_return session;
}

AuthState AuthSession::state() const
{
    Q_ASSERT(runtime::isOnHome(this));
    if (!m_tokens)
        return SignedOut{};
    // A lock counts only while there are tokens; without them the state is signed out.
    if (m_lockedStatus)
        return Locked{*m_lockedStatus};
    return SignedIn{m_tokens->userId, m_tokens->email};
}

QCoro::Task<void> AuthSession::requestCode(std::string email, std::stop_token stop)
{
    auto asking = m_auth.requestCode(std::move(email), std::move(stop));
    co_await std::move(asking);
}

QCoro::Task<void> AuthSession::signIn(std::string email, std::string code, std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    QPointer<AuthSession> alive(this);
    auto verifying = m_auth.verify(std::move(email), std::move(code), std::move(stop));
    api::Tokens tokens = co_await std::move(verifying);
    // The session may have been destroyed during the wait, after which no member may be touched. A
    // failed verify throws above, leaving the earlier session as it was.
    if (!alive)
        co_return;
    // From here a refresh still running for the former tokens can no longer replace the new ones.
    ++m_generation;
    m_refresh.reset();
    m_lockedStatus.reset();
    m_tokens = tokens;
    persist(tokens);
}

QCoro::Task<std::string> AuthSession::accessToken(std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    if (!m_tokens)
        throw notSignedIn();
    // A comparison with NaN fails, so an expiry that cannot be compared refreshes.
    const double left = m_tokens->expiresAt - m_clock.wall();
    // With a margin of 60, a token with 60 left is returned and one with 59 left is refreshed
    // first.
    if (left >= static_cast<double>(refreshMargin.count()))
        co_return std::string(m_tokens->accessToken); // a copy: QCoro moves from a returned lvalue
    auto refreshing = refresh(std::move(stop));
    const api::Tokens fresh = co_await std::move(refreshing);
    co_return fresh.accessToken;
}

QCoro::Task<std::string> AuthSession::forceRefresh(std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    auto refreshing = refresh(std::move(stop));
    const api::Tokens fresh = co_await std::move(refreshing);
    co_return fresh.accessToken;
}

// Joins the refresh under way or starts one, then waits for its outcome. Two callers arriving
// together therefore cause one request.
QCoro::Task<api::Tokens> AuthSession::refresh(std::stop_token stop)
{
    std::int64_t generation = 0;
    runtime::Completion<api::Tokens> done;
    if (m_refresh) {
        // A joining caller takes the generation the refresh began with, so that the comparison
        // after the wait holds for it as well.
        generation = m_refreshGeneration;
        done = m_refresh->done;
    } else {
        if (!m_tokens)
            throw notSignedIn();
        const std::uint64_t id = ++m_nextRefreshId;
        m_refresh = Refresh{id, done};
        m_refreshGeneration = generation = m_generation;
        // The task may finish before it first suspends: everything above is set first.
        runtime::detach(runRefresh(m_auth, m_tokens->refreshToken, QPointer<AuthSession>(this), id, done),
                        "auth refresh", runtime::lcAuth);
    }
    QPointer<AuthSession> alive(this);
    // `stop` ends this caller's wait alone; the request was not given it and goes on for the
    // others.
    api::Tokens fresh = co_await done.wait(std::move(stop));
    if (!alive)
        throw notSignedIn();
    // A refresh begun in generation 4 is outdated once a sign-in makes it 5: the caller then gets
    // the tokens of the new sign-in, or an error after a sign-out.
    if (generation == m_generation)
        co_return fresh;
    // A sign-in or sign-out came while this caller waited.
    if (!m_tokens)
        throw notSignedIn();
    co_return api::Tokens(*m_tokens);
}

// Works on its own copies and a guarded pointer, so it can finish and wake its waiters even when
// the session no longer exists.
QCoro::Task<void> AuthSession::runRefresh(api::SupabaseAuth auth, std::string refreshToken, QPointer<AuthSession> self,
                                          std::uint64_t id, runtime::Completion<api::Tokens> done)
{
    std::optional<api::Tokens> fresh;
    std::optional<api::Problem> failure;
    try {
        auto refreshing = auth.refresh(std::move(refreshToken));
        fresh = co_await std::move(refreshing);
    } catch (const api::Problem &p) {
        failure = p;
    } catch (const std::exception &e) {
        // Status 0 is not among those that end a session, so a lost connection does not sign the
        // user out.
        failure = api::Problem(0, "Network error", std::string(e.what()));
    }
    // Applied before the waiters are woken, so they find the session already updated.
    if (self)
        self->applyRefresh(id, fresh, failure ? &*failure : nullptr);
    if (failure)
        done.fail(std::make_exception_ptr(*failure));
    else
        done.complete(std::move(*fresh));
}

void AuthSession::applyRefresh(std::uint64_t id, const std::optional<api::Tokens> &fresh, const api::Problem *failure)
{
    Q_ASSERT(runtime::isOnHome(this));
    // The id also tells this refresh from a newer one started after a sign-in.
    if (!m_refresh || m_refresh->id != id)
        return; // dropped by a sign-in or sign-out
    m_refresh.reset();
    if (m_refreshGeneration != m_generation)
        return;
    if (fresh) {
        m_tokens = *fresh;
        persist(*fresh);
    } else if (failure && rejectsSession(failure->status)) {
        qCDebug(runtime::lcAuth, "refresh rejected (%lld); signing out", static_cast<long long>(failure->status));
        clear();
    }
}

QCoro::Task<void> AuthSession::signOut(std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    // Moving from an optional leaves it engaged, so it is clear() that empties m_tokens. It runs
    // before the server is asked, and the local sign-out holds even if logout fails or is
    // cancelled.
    const std::optional<api::Tokens> previous = std::move(m_tokens);
    clear();
    if (previous) {
        auto leaving = m_auth.logout(previous->accessToken, std::move(stop));
        co_await std::move(leaving);
    }
}

void AuthSession::markLocked(std::int64_t status)
{
    Q_ASSERT(runtime::isOnHome(this));
    // Ignored when signed out. The mark outlasts a successful refresh and goes with clearLocked, a
    // sign-in or clear().
    if (m_tokens)
        m_lockedStatus = status;
}

void AuthSession::clearLocked()
{
    Q_ASSERT(runtime::isOnHome(this));
    m_lockedStatus.reset();
}

QCoro::Task<void> AuthSession::settled(std::stop_token stop)
{
    // Takes the newest call as of now; calls queued later are not waited for.
    const runtime::Completion<void> last = m_store->last;
    co_await last.wait(std::move(stop));
}

api::TaldoClient::TokenProvider AuthSession::tokenProvider()
{
    return [this](std::stop_token stop) { return tokenOn(this, std::move(stop)); };
}

void AuthSession::clear()
{
    ++m_generation;
    // Forgets the running refresh without stopping it; applyRefresh later finds no matching id and
    // changes nothing.
    m_refresh.reset();
    m_tokens.reset();
    m_lockedStatus.reset();
    // Queued even when there were no tokens, so an entry that create could not decode is removed
    // as well.
    m_store->enqueue(std::nullopt);
}

void AuthSession::persist(const api::Tokens &tokens)
{
    std::string text;
    try {
        text = core::json::encodeText(tokens);
    } catch (const std::exception &e) {
        qCCritical(runtime::lcAuth, "keychain write failed: %s", e.what());
        // The session goes on with the tokens in memory, while the store keeps its earlier entry.
        return;
    }
    m_store->enqueue(SecretStore::Bytes(text.begin(), text.end()));
}

} // namespace taldo::sync
