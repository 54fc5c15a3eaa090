/*
 * Runs sign-in, restart, refused refresh and sign-out through an AuthSession that talks HTTP to
 * the loopback server and keeps its tokens in a Keychain. Each test sets the server's routes
 * first, drives the session with syncWait, and awaits settled() before it looks at the stored
 * item. The checks read the secret service directly, so they don't rely on the Keychain class
 * under test.
 */
#include "AuthFixture.h"

#include "api/TaldoClient.h"
#include "store/Paths.h"
#include "support/SecretService.h"
#include "sync/Keychain.h"

namespace taldo::sync {
namespace {

class AuthEndToEndTest : public AuthFixture {
protected:
    // A fatal failure here keeps the test body from running without a secret service.
    void SetUp() override { ASSERT_TRUE(service.ok()) << service.error(); }

    std::optional<api::Tokens> inKeychain() const
    {
        // The item holds base64 text around the JSON of the tokens, so it is unwrapped in that
        // order.
        const auto printed = service.lookup(name, "auth.tokens");
        if (!printed)
            return std::nullopt;
        return core::json::decodeText<api::Tokens>(QByteArray::fromBase64(*printed).toStdString());
    }

    test::SecretService &service = test::SecretService::shared();
    // Declared before keychain, whose initialiser reads it.
    const std::string name = std::string(store::Paths::folderName);
    std::shared_ptr<Keychain> keychain = std::make_shared<Keychain>(name);
};

TEST_F(AuthEndToEndTest, ASignInSurvivesARestartInTheKeychain)
{
    server.route("POST", "/sb/auth/v1/verify", Reply::json(200, sessionAnswer("at-1", "rt-1")));
    server.route("GET", "/api/v1/me", Reply::json(200, R"({"athlete_id":"a-1","role":"athlete"})"));
    {
        // The block destroys the first session, so only the stored item can carry the sign-in over
        // to the next one.
        auto session = makeSession(keychain);
        runtime::syncWait(session->signIn("ana@example.org", "123456"));
        runtime::syncWait(session->settled());
    }
    const auto stored = inKeychain();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->accessToken, "at-1");
    EXPECT_EQ(stored->refreshToken, "rt-1");
    // Exact equality works because the manual clock stands still; 3600 is the default lifetime in
    // sessionAnswer().
    EXPECT_EQ(stored->expiresAt, clock.wall() + 3600.0);

    // An unchanged request count shows that the restored state came from the keychain, not from
    // the server.
    const std::size_t before = server.requests().size();
    auto restarted = makeSession(std::make_shared<Keychain>(name));
    EXPECT_EQ(restarted->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));
    EXPECT_EQ(server.requests().size(), before);

    const api::TaldoClient client(config, transport, restarted->tokenProvider());
    EXPECT_EQ(runtime::syncWait(client.me()).athlete_id, "a-1");
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer at-1");
}

TEST_F(AuthEndToEndTest, ARejectedRefreshRemovesTheItem)
{
    // With only 30 seconds left, the token is due for renewal, so accessToken() below goes to the
    // token route and meets the 400.
    server.route("POST", "/sb/auth/v1/verify", Reply::json(200, sessionAnswer("at-1", "rt-1", 30)));
    server.route("POST", "/sb/auth/v1/token", Reply::json(400, R"({"error":"invalid_grant"})"));
    auto session = makeSession(keychain);
    runtime::syncWait(session->signIn("ana@example.org", "123456"));
    runtime::syncWait(session->settled());
    // Proves that an item existed, without which its absence at the end would mean nothing.
    ASSERT_TRUE(inKeychain());

    EXPECT_EQ(problemOf(session->accessToken()), api::Problem(400, "invalid_grant"));
    runtime::syncWait(session->settled());
    EXPECT_EQ(session->state(), AuthState(SignedOut{}));
    EXPECT_EQ(service.lookup(name, "auth.tokens"), std::nullopt);
}

TEST_F(AuthEndToEndTest, SignInThenSignOutAtOnceLeavesNoItem)
{
    server.route("POST", "/sb/auth/v1/verify", Reply::json(200, sessionAnswer("at-1", "rt-1")));
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    auto session = makeSession(keychain);
    runtime::syncWait(session->signIn("ana@example.org", "123456"));
    // Sign-out follows with no settled() in between, so a late write from the sign-in must not
    // bring the item back.
    runtime::syncWait(session->signOut());
    runtime::syncWait(session->settled());
    EXPECT_EQ(service.lookup(name, "auth.tokens"), std::nullopt);
    EXPECT_EQ(makeSession(std::make_shared<Keychain>(name))->state(), AuthState(SignedOut{}));
}

} // namespace
} // namespace taldo::sync
