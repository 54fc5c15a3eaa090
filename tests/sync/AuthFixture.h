/*
 * Gives the auth tests a session wired to real HTTP over loopback, with time under the test's
 * control and a choice of secret store. Tests add routes to the server, optionally put tokens in
 * the store, then call makeSession() and wait on its tasks with syncWait. The one manual clock is
 * shared by the server, transport, auth service, store and session, so expiry and delays follow
 * the same time.
 */
#pragma once

#include "api/NetworkTransport.h"
#include "api/SupabaseAuth.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "support/FailureOf.h"
#include "support/LoopbackServer.h"
#include "sync/AuthSession.h"
#include "sync/KeychainError.h"
#include "sync/MemorySecretStore.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace taldo::sync {

using test::LoopbackServer;
using test::Reply;
using namespace std::chrono_literals;

// A store that records its calls, may take its time (on the clock) and may
// refuse writes, over a shared in-memory map.
class RecordingStore final : public SecretStore {
public:
    explicit RecordingStore(runtime::Clock &c) : clock(c) {}

    QCoro::Task<std::optional<Bytes>> read(std::string key, std::stop_token stop) override
    {
        // Logged before anything can fail or wait, so refused and unfinished calls count too; it
        // also has to come before key is moved from.
        calls.push_back("read " + key);
        if (failReads)
            throw KeychainError(2, "Could not read");
        auto reading = memory.read(std::move(key), std::move(stop));
        co_return co_await std::move(reading);
    }
    QCoro::Task<void> write(std::string key, Bytes value, std::stop_token stop) override
    {
        calls.push_back("write " + key);
        // On a manual clock a positive latency holds the write open until the test advances time;
        // zero skips the sleep altogether. The stop token is copied here because the memory store
        // still needs it below.
        if (latency > runtime::Duration::zero())
            co_await clock.sleep(latency, stop);
        // Refusal comes after the delay and before the memory store is touched, so a refused write
        // leaves the earlier value in place.
        if (refuseWrites)
            throw KeychainError(7, "Cannot create an item in a locked collection");
        auto writing = memory.write(std::move(key), std::move(value), std::move(stop));
        co_await std::move(writing);
    }
    QCoro::Task<void> remove(std::string key, std::stop_token stop) override
    {
        calls.push_back("remove " + key);
        // Removal can be delayed like a write, but refuseWrites doesn't affect it.
        if (latency > runtime::Duration::zero())
            co_await clock.sleep(latency, stop);
        auto removing = memory.remove(std::move(key), std::move(stop));
        co_await std::move(removing);
    }

    std::optional<std::string> stored()
    {
        // Goes straight to the map, so looking at the value adds nothing to calls and ignores
        // failReads.
        auto value = runtime::syncWait(memory.read("auth.tokens"));
        if (!value)
            return std::nullopt;
        return std::string(value->begin(), value->end());
    }
    // Matches the whole logged text, for example "write auth.tokens".
    std::size_t count(const std::string &call) const { return std::count(calls.begin(), calls.end(), call); }

    // Held by reference, so the clock must outlive the store.
    runtime::Clock &clock;
    MemorySecretStore memory;
    std::vector<std::string> calls;
    runtime::Duration latency{};
    bool refuseWrites = false;
    bool failReads = false;
};

// The tokens are pasted in unescaped and must not contain quotes or backslashes. The lifetime is
// printed with six decimals, so 3600 becomes 3600.000000, still a valid JSON number.
inline QByteArray sessionAnswer(const std::string &access, const std::string &refresh, double expiresIn = 3600)
{
    return QByteArray::fromStdString(R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
                                     R"(","expires_in":)" + std::to_string(expiresIn) +
                                     R"(,"user":{"id":"u-1","email":"ana@example.org"}})");
}

// An auth session over the real transport against a loopback auth service at "/sb/".
class AuthFixture : public ::testing::Test {
protected:
    // The members below are initialised in this order and use the earlier ones: the transport
    // needs the manager and clock, the config needs the server's address, and auth needs all of
    // these. Reordering them would use objects not yet built.
    runtime::ManualClock clock;
    QNetworkAccessManager manager;
    LoopbackServer server{&clock};
    std::shared_ptr<api::NetworkTransport> transport = std::make_shared<api::NetworkTransport>(manager, clock);
    // The two prefixes keep application and auth requests apart on one server, which is why routes
    // start with /api/ or /sb/.
    api::Config config{*api::Url::parse(server.url("/api/").toStdString()),
                       *api::Url::parse(server.url("/sb/").toStdString()), "anon.key.jwt"};
    api::SupabaseAuth auth{config, transport, clock};
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>(clock);

    std::unique_ptr<AuthSession> makeSession(std::shared_ptr<SecretStore> s)
    {
        // Waits for creation to finish, so the caller gets a session that has already taken up any
        // stored tokens.
        return runtime::syncWait(AuthSession::create(auth, std::move(s), clock));
    }

    // Stores tokens that expire `left` seconds from now.
    void storeTokens(double left, const std::string &access = "at-0", const std::string &refresh = "rt-0")
    {
        // A zero or negative left gives tokens that have already expired.
        const api::Tokens tokens{access, refresh, clock.wall() + left, "u-1", "ana@example.org"};
        const std::string text = core::json::encodeText(tokens);
        // Writing to the inner map avoids the log, the latency and the refusal, so a test's counts
        // cover only the session's own calls.
        runtime::syncWait(store->memory.write("auth.tokens", SecretStore::Bytes(text.begin(), text.end())));
    }

    std::size_t refreshes() const { return server.count("POST", "/sb/auth/v1/token"); }
};

// For tasks expected to fail with an api::Problem, which is returned so that a test can compare it
// by value.
template <class Task>
api::Problem problemOf(Task &&task)
{
    return test::failureOf<api::Problem>(std::forward<Task>(task));
}

} // namespace taldo::sync
