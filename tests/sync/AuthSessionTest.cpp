/*
 * These tests drive an auth session through restoring, refreshing, signing in and out and locking,
 * and check its state, the requests the server saw and the calls the secret store recorded. Routes
 * are scripted, and any stored tokens seeded, before makeSession, because the session takes up the
 * stored tokens as it is made. Tests of overlapping work use a held reply: start the calls, wait
 * until the request has reached the server, act, then answer. Store calls run behind the session's
 * own results, so the tests await settled() before they look at what was saved. Time moves only
 * when a test advances the clock.
 */
#include "AuthFixture.h"

#include "support/LogCapture.h"

#include <QThread>

namespace taldo::sync {
namespace {

using AuthSessionTest = AuthFixture;

TEST_F(AuthSessionTest, RestoresTheStoredSessionWithoutANetworkCall)
{
    // An hour left is far above the one-minute refresh limit, so the saved token can be handed out
    // as it is.
    storeTokens(3600);
    auto session = makeSession(store);
    EXPECT_EQ(session->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-0");
    EXPECT_TRUE(server.requests().empty());
    // Seeding the tokens is not in the list, so this one read is the session's own. Restoring must
    // not write the tokens back.
    EXPECT_EQ(store->calls, std::vector<std::string>{"read auth.tokens"});
}

TEST_F(AuthSessionTest, AnUnreadableStoredSessionIsSignedOutAndLeftAlone)
{
    // Well-formed JSON, but with no refresh token, so no session can be built from it.
    const std::string broken = R"({"accessToken":"a","expiresAt":1,"userId":"u"})";
    // Written to the inner memory store, beneath the wrapper that the session is given.
    runtime::syncWait(store->memory.write("auth.tokens", SecretStore::Bytes(broken.begin(), broken.end())));
    auto session = makeSession(store);
    EXPECT_EQ(session->state(), AuthState(SignedOut{}));
    // The bytes must still be there: failing to decode them is no reason to erase them.
    EXPECT_EQ(store->stored(), broken);

    // A read that throws must also end as signed out and not escape from the session's creation.
    store->failReads = true;
    EXPECT_EQ(makeSession(store)->state(), AuthState(SignedOut{}));

    // With no tokens there is nothing to send, so both calls fail locally and the server sees no
    // request.
    EXPECT_EQ(problemOf(session->accessToken()), AuthSession::notSignedIn());
    EXPECT_EQ(problemOf(session->forceRefresh()), AuthSession::notSignedIn());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AuthSessionTest, RefreshesOnlyWithLessThanAMinuteLeft)
{
    server.route("POST", "/sb/auth/v1/token", Reply::json(200, sessionAnswer("at-1", "rt-1")));
    // Exactly 60 s left still counts as enough, which pins the limit as exclusive: at-0 comes back
    // and no refresh is made.
    storeTokens(60);
    auto session = makeSession(store);
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-0");
    EXPECT_EQ(refreshes(), 0u);

    clock.advance(100ms); // 59.9 s left
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-1");
    ASSERT_EQ(refreshes(), 1u);
    // The route is registered by path alone, while the recorded target also carries the query.
    EXPECT_EQ(server.requests().back().target, "/sb/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(server.requests().back().body, R"({"refresh_token":"rt-0"})");
    // The caller may have its token before the store has it, so the pending write is awaited
    // before the stored text is read.
    runtime::syncWait(session->settled());
    EXPECT_NE(store->stored().value_or("").find(R"("refreshToken":"rt-1")"), std::string::npos);
}

TEST_F(AuthSessionTest, ConcurrentCallersShareOneRefresh)
{
    // The held reply keeps the refresh running until every caller below has joined it. An
    // immediate answer could let later callers find a fresh token and prove nothing.
    server.route("POST", "/sb/auth/v1/token", Reply::held());
    storeTokens(10);
    auto session = makeSession(store);
    std::vector<QCoro::Task<std::string>> callers;
    // QCoro tasks start when they are called, so these nine are already waiting before any of them
    // is awaited.
    for (int i = 0; i < 9; ++i)
        callers.push_back(session->accessToken());
    // A forced refresh joins the one under way too. That makes ten callers for one request and one
    // write.
    callers.push_back(session->forceRefresh());
    // The request must have arrived before answerHeld has anything to answer.
    server.waitForRequests(1);
    server.answerHeld(Reply::json(200, sessionAnswer("at-1", "rt-1")));
    for (auto &caller : callers)
        EXPECT_EQ(runtime::syncWait(std::move(caller)), "at-1");
    runtime::syncWait(session->settled());
    EXPECT_EQ(refreshes(), 1u);
    EXPECT_EQ(store->count("write auth.tokens"), 1u);
}

TEST_F(AuthSessionTest, AFreshTokenIsHandedOutWhileAForcedRefreshRuns)
{
    server.route("POST", "/sb/auth/v1/token", Reply::held());
    storeTokens(3600);
    auto session = makeSession(store);
    // Forcing a refresh does not make the current token unusable: at-0 still has an hour, so a
    // plain caller gets it at once and only the forcing caller waits for at-1.
    auto forced = session->forceRefresh();
    server.waitForRequests(1);
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-0");
    server.answerHeld(Reply::json(200, sessionAnswer("at-1", "rt-1")));
    EXPECT_EQ(runtime::syncWait(std::move(forced)), "at-1");
}

// A 401 on refresh means the refresh token is no good, so the session ends: the waiters get the
// server's problem, the stored tokens are removed and later callers are told they are not signed
// in.
TEST_F(AuthSessionTest, ARejectedRefreshSignsOut)
{
    test::LogCapture log;
    server.route("POST", "/sb/auth/v1/token",
                 Reply::json(401, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})"));
    storeTokens(10);
    auto session = makeSession(store);
    auto first = session->accessToken();
    auto second = session->accessToken();
    // The expected title and detail come from the reply's error and error_description members.
    const api::Problem rejected(401, "invalid_grant", "Invalid Refresh Token");
    EXPECT_EQ(problemOf(std::move(first)), rejected);
    EXPECT_EQ(problemOf(std::move(second)), rejected);
    runtime::syncWait(session->settled());
    EXPECT_EQ(session->state(), AuthState(SignedOut{}));
    EXPECT_EQ(store->stored(), std::nullopt);
    // Two callers were waiting, yet the rejection is logged once, because it belongs to the shared
    // refresh and not to its waiters.
    EXPECT_EQ(log.messages("auth"), std::vector<std::string>{"refresh rejected (401); signing out"});
    EXPECT_EQ(problemOf(session->accessToken()), AuthSession::notSignedIn());
    // The call just above added no request. A signed-out session does not try the rejected token
    // again.
    EXPECT_EQ(refreshes(), 1u);
}

TEST_F(AuthSessionTest, OtherRefreshFailuresKeepTheSession)
{
    // The replies are used in order, one per refresh: no answer, a server error, a success without
    // a refresh token, then a good answer. The first three must leave the session as it was.
    server.route("POST", "/sb/auth/v1/token",
                 std::vector<Reply>{Reply::held(), Reply::json(500, R"({"msg":"down"})"),
                                    Reply::json(200, R"({"access_token":"only"})"),
                                    Reply::json(200, sessionAnswer("at-1", "rt-1"))});
    // 100 s less the 30 s spent on the timeout leaves 70 s. That is still over a minute, so
    // accessToken further down returns at-0 without using up a scripted reply.
    storeTokens(100);
    auto session = makeSession(store);
    auto timedOut = session->forceRefresh();
    server.waitForRequests(1);
    // The held reply is never answered. Advancing 30 s ends the request, and status 0 marks a
    // failure that has no HTTP status.
    clock.advance(30s);
    EXPECT_EQ(problemOf(std::move(timedOut)).status, 0);
    EXPECT_EQ(problemOf(session->forceRefresh()), api::Problem(500, "down"));
    // A 200 is not enough by itself: a body with just an access token is refused, so it cannot
    // overwrite the working refresh token.
    EXPECT_EQ(problemOf(session->forceRefresh()).title, "Invalid response");
    EXPECT_EQ(session->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));
    EXPECT_EQ(store->count("write auth.tokens"), 0u);
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-0");
    // The old refresh token survived the three failures, so the fourth attempt succeeds.
    EXPECT_EQ(runtime::syncWait(session->forceRefresh()), "at-1");
}

TEST_F(AuthSessionTest, SignOutDuringARefreshDropsItsResult)
{
    server.route("POST", "/sb/auth/v1/token", Reply::held());
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    storeTokens(10);
    auto session = makeSession(store);
    auto first = session->accessToken();
    auto second = session->forceRefresh();
    server.waitForRequests(1);
    // Sign-out finishes while the refresh is still held, so it does not wait for it. The logout
    // request therefore carries the old at-0, even with less than a minute left.
    runtime::syncWait(session->signOut());
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer at-0");
    // The answer is a valid one but comes after the sign-out. Taking it would sign the user back
    // in and write tokens to a store that was just cleared.
    server.answerHeld(Reply::json(200, sessionAnswer("at-1", "rt-1")));
    EXPECT_EQ(problemOf(std::move(first)), AuthSession::notSignedIn());
    EXPECT_EQ(problemOf(std::move(second)), AuthSession::notSignedIn());
    runtime::syncWait(session->settled());
    EXPECT_EQ(session->state(), AuthState(SignedOut{}));
    EXPECT_EQ(store->count("write auth.tokens"), 0u);
    EXPECT_EQ(store->stored(), std::nullopt);
}

// The refresh belongs to the session that was signed out, so its late answer must not replace the
// tokens of the sign-in that followed.
TEST_F(AuthSessionTest, ANewSignInDuringARefreshWins)
{
    server.route("POST", "/sb/auth/v1/token", Reply::held());
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    server.route("POST", "/sb/auth/v1/verify", Reply::json(200, sessionAnswer("at-new", "rt-new")));
    storeTokens(10);
    auto session = makeSession(store);
    auto waiting = session->accessToken();
    server.waitForRequests(1);
    runtime::syncWait(session->signOut());
    runtime::syncWait(session->signIn("ana@example.org", "123456"));
    server.answerHeld(Reply::json(200, sessionAnswer("at-old", "rt-old")));
    // The caller began under the old session but gets the token now in force, neither at-old nor
    // an error.
    EXPECT_EQ(runtime::syncWait(std::move(waiting)), "at-new");
    runtime::syncWait(session->settled());
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-new");
    EXPECT_NE(store->stored().value_or("").find("rt-new"), std::string::npos);
    // There is one write, the new sign-in's. A second would mean that the late answer had reached
    // the store.
    EXPECT_EQ(store->calls, (std::vector<std::string>{"read auth.tokens", "remove auth.tokens", "write auth.tokens"}));
}

// Cancelling stops the waiting, not the refresh. The server may already have replaced rt-0 by
// rt-1, so dropping the answer could leave the session with a spent refresh token.
TEST_F(AuthSessionTest, ARotatedTokenSurvivesWhenEveryWaiterIsCancelled)
{
    server.route("POST", "/sb/auth/v1/token", Reply::held());
    storeTokens(10);
    auto session = makeSession(store);
    std::stop_source stop;
    auto first = session->accessToken(stop.get_token());
    auto second = session->forceRefresh(stop.get_token());
    server.waitForRequests(1);
    stop.request_stop();
    EXPECT_THROW(runtime::syncWait(std::move(first)), runtime::CancelledError);
    EXPECT_THROW(runtime::syncWait(std::move(second)), runtime::CancelledError);
    server.answerHeld(Reply::json(200, sessionAnswer("at-1", "rt-1")));
    // No caller is left to await, so the event loop is pumped until the write shows that the
    // answer was taken in.
    test::pumpUntil([&] { return store->count("write auth.tokens") == 1; });
    runtime::syncWait(session->settled());
    EXPECT_NE(store->stored().value_or("").find("rt-1"), std::string::npos);
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-1");
    EXPECT_EQ(store->count("write auth.tokens"), 1u);
    EXPECT_EQ(refreshes(), 1u);
}

TEST_F(AuthSessionTest, StoreCallsKeepTheirOrder)
{
    server.route("POST", "/sb/auth/v1/verify", Reply::json(200, sessionAnswer("at-1", "rt-1")));
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    // Every queued store call now takes a second of the manual clock. The sign-in and sign-out
    // below still finish without an advance, so they do not wait for the store.
    store->latency = 1s;
    auto session = makeSession(store);
    runtime::syncWait(session->signIn("ana@example.org", "123456"));
    runtime::syncWait(session->signOut());
    // Taken before the clock moves and awaited after. Blocking on it here would hang, since this
    // thread is the one that advances the clock.
    auto settled = session->settled();
    // One second for the write and one for the remove that is queued behind it. In the other order
    // the signed-out user's tokens would stay in the store.
    clock.advance(1s);
    clock.advance(1s);
    runtime::syncWait(std::move(settled));
    EXPECT_EQ(store->calls, (std::vector<std::string>{"read auth.tokens", "write auth.tokens", "remove auth.tokens"}));
    EXPECT_EQ(store->stored(), std::nullopt);
}

TEST_F(AuthSessionTest, SignInReplacesTheSessionOnlyOnSuccess)
{
    server.route("POST", "/sb/auth/v1/otp", Reply::json(200, "{}"));
    // The first code is refused and the second accepted. Between them the session must still hold
    // at-0.
    server.route("POST", "/sb/auth/v1/verify",
                 std::vector<Reply>{Reply::json(403, R"({"msg":"Token has expired or is invalid"})"),
                                    Reply::json(200, sessionAnswer("at-1", "rt-1"))});
    storeTokens(3600);
    auto session = makeSession(store);
    runtime::syncWait(session->requestCode("ana@example.org"));
    EXPECT_EQ(problemOf(session->signIn("ana@example.org", "000000")),
              api::Problem(403, "Token has expired or is invalid"));
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-0");
    runtime::syncWait(session->signIn("ana@example.org", "123456"));
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-1");
}

// With no session there is no token to send, so the logout request is left out, but the stored
// entry is removed all the same.
TEST_F(AuthSessionTest, SignOutWithoutSessionOnlyClearsTheStore)
{
    auto session = makeSession(store);
    runtime::syncWait(session->signOut());
    runtime::syncWait(session->settled());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(store->count("remove auth.tokens"), 1u);
}

TEST_F(AuthSessionTest, TheLockChangesOnlyTheState)
{
    server.route("POST", "/sb/auth/v1/token", Reply::json(200, sessionAnswer("at-1", "rt-1")));
    server.route("POST", "/sb/auth/v1/verify", Reply::json(200, sessionAnswer("at-2", "rt-2")));
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    auto session = makeSession(store);
    // Locking applies to a signed-in session, so here it changes nothing.
    session->markLocked(403);
    EXPECT_EQ(session->state(), AuthState(SignedOut{}));

    runtime::syncWait(session->signIn("ana@example.org", "1"));
    session->markLocked(402);
    EXPECT_EQ(session->state(), AuthState(Locked{402}));
    // A locked session still hands out and refreshes tokens. The refresh also leaves the lock in
    // place, as a new token says nothing about its cause.
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-2");
    EXPECT_EQ(runtime::syncWait(session->forceRefresh()), "at-1");
    EXPECT_EQ(session->state(), AuthState(Locked{402}));
    session->clearLocked();
    // The identity was kept during the lock, so clearing it brings back the same user without a
    // new sign-in.
    EXPECT_EQ(session->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));

    // A new sign-in lifts the lock by itself, with no call to clearLocked.
    session->markLocked(403);
    runtime::syncWait(session->signIn("ana@example.org", "1"));
    EXPECT_EQ(session->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));
    // Sign-out drops the lock as well. The sign-in after it must not come up locked.
    session->markLocked(403);
    runtime::syncWait(session->signOut());
    EXPECT_EQ(session->state(), AuthState(SignedOut{}));
    runtime::syncWait(session->signIn("ana@example.org", "1"));
    EXPECT_EQ(session->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));
}

TEST_F(AuthSessionTest, ARefusedWriteKeepsTheSignInForThisRunAndIsLoggedWithoutSecrets)
{
    test::LogCapture log;
    server.route("POST", "/sb/auth/v1/verify", Reply::json(200, sessionAnswer("at-secret", "rt-secret")));
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    // The session must live on in memory when its tokens cannot be saved: the sign-in succeeds and
    // the failure is just logged.
    store->refuseWrites = true;
    auto session = makeSession(store);
    runtime::syncWait(session->signIn("ana@example.org", "123456"));
    runtime::syncWait(session->settled());
    EXPECT_EQ(session->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));
    EXPECT_EQ(runtime::syncWait(session->accessToken()), "at-secret");
    runtime::syncWait(session->signOut());
    // The whole list is compared, so this also shows that the sign-out logs nothing more.
    EXPECT_EQ(log.messages("auth"), std::vector<std::string>{
                                        "keychain write failed: KeychainError(7: Cannot create an item in a locked collection)"});
    // Both tokens contain this word, so one search covers the access and the refresh token. The
    // next line looks for the sign-in code.
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_FALSE(log.contains("123456"));
}

TEST_F(AuthSessionTest, TheTokenProviderWorksFromAnyThread)
{
    storeTokens(3600);
    auto session = makeSession(store);
    const auto provider = session->tokenProvider();
    QThread worker;
    QObject actor;
    actor.moveToThread(&worker);
    worker.start();
    // The lambda holds its own copy of the provider and runs on the actor's thread, while this
    // thread waits for the result.
    auto call = runtime::callOn(&actor, [provider](std::stop_token stop) { return provider(stop); });
    EXPECT_EQ(runtime::syncWait(std::move(call)), "at-0");
    // A QThread must have finished before it is destroyed, so the loop is told to quit and then
    // waited for.
    worker.quit();
    worker.wait();
}

} // namespace
} // namespace taldo::sync
