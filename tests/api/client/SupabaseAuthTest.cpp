/*
 * Drives the sign-in client against the loopback server and checks both ends of each exchange: the
 * request that arrived, and the tokens or Problem that came back. The server tests register a
 * scripted reply with route, run the coroutine to its end through syncWait or problemOf, and then
 * read server.requests(). Expiry times are compared with the fixture's manual clock. The last test
 * needs no server and pins the JSON form of Tokens.
 */
#include "ClientFixture.h"

#include "api/SupabaseAuth.h"
#include "api/Tokens.h"

namespace taldo::api {
namespace {

// Shared by the verify and refresh tests. It carries keys that have no place in Tokens, such as
// token_type and aud, so decoding has to pass over them.
const char *const sessionJSON = R"({"access_token":"at","refresh_token":"rt","expires_in":3600,
    "token_type":"bearer","user":{"id":"u-1","email":"ana@example.org","aud":"authenticated"}})";

class SupabaseAuthTest : public ClientFixture {
protected:
    // Built after the base class members, which it needs: config() reads the server's URL, and the
    // transport and clock are the fixture's own.
    SupabaseAuth auth{config(), transport, clock};
};

TEST_F(SupabaseAuthTest, RequestCodePostsTheAddressWithTheServiceKey)
{
    // The body is not JSON on purpose: the call must succeed on the status alone, without decoding
    // the answer.
    server.route("POST", "/sb/auth/v1/otp", Reply::text(200, "not json at all"));
    runtime::syncWait(auth.requestCode(" Ana@Example.org"));
    const auto &request = server.requests().back();
    EXPECT_EQ(request.target, "/sb/auth/v1/otp");
    EXPECT_EQ(ourHeaders(request), "apikey,content-type,accept");
    EXPECT_EQ(request.header("apikey"), "anon.key.jwt");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The leading space and the capital A arrive as given, so the client neither trims nor
    // lowercases the address.
    EXPECT_EQ(request.body, R"({"create_user":false,"email":" Ana@Example.org"})");
}

TEST_F(SupabaseAuthTest, VerifyTurnsTheSessionIntoTokens)
{
    server.route("POST", "/sb/auth/v1/verify", Reply::json(200, sessionJSON));
    const Tokens tokens = runtime::syncWait(auth.verify("ana@example.org", "123456"));
    // The service sends a lifetime and Tokens holds a point in time, so the expiry is the clock's
    // wall time plus 3600 seconds.
    EXPECT_EQ(tokens, (Tokens{"at", "rt", clock.wall() + 3600.0, "u-1", "ana@example.org"}));
    EXPECT_EQ(server.requests().back().body, R"({"email":"ana@example.org","token":"123456","type":"email"})");

    // Routing the same path again replaces the earlier answer. Here the lifetime has a fraction,
    // which must survive, and a null email must become an absent one.
    server.route("POST", "/sb/auth/v1/verify",
                 Reply::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":59.5,"user":{"id":"u","email":null}})"));
    const Tokens noEmail = runtime::syncWait(auth.verify("x", "1"));
    EXPECT_EQ(noEmail.email, std::nullopt);
    EXPECT_EQ(noEmail.expiresAt, clock.wall() + 59.5);
}

TEST_F(SupabaseAuthTest, AnIncompleteSessionIsAnInvalidResponse)
{
    // In order: no refresh token, no user, a lifetime sent as a string, and an empty body. The 201
    // shows that the Problem carries the status of the answer rather than a fixed one.
    for (const char *body : {R"({"access_token":"a","expires_in":1,"user":{"id":"u"}})",
                             R"({"access_token":"a","refresh_token":"r","expires_in":1})",
                             R"({"access_token":"a","refresh_token":"r","expires_in":"1","user":{"id":"u"}})", ""}) {
        server.route("POST", "/sb/auth/v1/token", Reply::json(201, body));
        const Problem problem = problemOf(auth.refresh("rt"));
        EXPECT_EQ(problem.status, 201) << body;
        EXPECT_EQ(problem.title, "Invalid response") << body;
    }
}

// An answer cut inside a token: the problem, which is logged and may be
// shown, says where and why, never a piece of the token.
TEST_F(SupabaseAuthTest, ACutSessionAnswerKeepsTheTokensOutOfTheProblem)
{
    const std::string access = "QmFjY2Vzcy10b2tlbi0xMjM0NTY3ODkw";
    const std::string refresh = "r8Kp2VnXq7LmT4wZ";
    const std::string whole = R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
                              R"(","expires_in":3600,"user":{"id":"u-1"}})";
    for (const std::string &token : {access, refresh}) {
        // Ends the body eight characters into the token, inside an open JSON string; for the
        // refresh token the text stops after "r8Kp2VnX".
        const std::string cut = whole.substr(0, whole.find(token) + 8);
        server.route("POST", "/sb/auth/v1/token", Reply::json(200, QByteArray::fromStdString(cut)));
        const Problem problem = problemOf(auth.refresh("rt"));
        EXPECT_EQ(problem.status, 200);
        EXPECT_EQ(problem.title, "Invalid response");
        EXPECT_NE(problem.detail.value_or("").find("line 1, column"), std::string::npos) << problem.description();
        // Searching for the first four characters also catches a message that quotes only part of
        // the eight received.
        EXPECT_EQ(problem.description().find(token.substr(0, 4)), std::string::npos) << problem.description();
    }
}

TEST_F(SupabaseAuthTest, RefreshSendsTheGrantAndTheToken)
{
    server.route("POST", "/sb/auth/v1/token", Reply::json(200, sessionJSON));
    EXPECT_EQ(runtime::syncWait(auth.refresh("rt-old")).accessToken, "at");
    // The grant type travels in the query, while the token itself stays in the body and out of the
    // URL.
    EXPECT_EQ(server.requests().back().target, "/sb/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(server.requests().back().body, R"({"refresh_token":"rt-old"})");
}

TEST_F(SupabaseAuthTest, ErrorAnswersNameTheServicesReason)
{
    struct Row {
        Reply reply;
        Problem expected;
    };
    // The title is the first usable text: an empty msg gives way to message, and a msg of 7, not
    // being a string, gives way to error. Without any, the status's standard phrase is used, as
    // for the HTML and empty bodies. The redirect row must come back as a 307, not be followed.
    const std::vector<Row> rows = {
        {Reply::json(400, R"({"error":"invalid_grant","error_description":"Refresh Token Not Found"})"),
         Problem(400, "invalid_grant", "Refresh Token Not Found")},
        {Reply::json(403, R"({"msg":"","message":"Token has expired or is invalid","error_code":"otp_expired"})"),
         Problem(403, "Token has expired or is invalid", "otp_expired")},
        {Reply::json(422, R"({"msg":7,"error":"bad"})"), Problem(422, "bad")},
        {Reply::text(500, "<html>down</html>", "text/html"), Problem(500, "Internal Server Error")},
        {Reply::json(429, ""), Problem(429, "Too Many Requests")},
        {Reply::json(307, "").header("Location", "http://127.0.0.1:9/elsewhere"), Problem(307, "Temporary Redirect")},
    };
    for (const auto &row : rows) {
        server.route("POST", "/sb/auth/v1/verify", row.reply);
        EXPECT_EQ(problemOf(auth.verify("a", "1")), row.expected);
    }
}

TEST_F(SupabaseAuthTest, LogoutIsBestEffort)
{
    // The replies are served in turn, so the first logout gets 204 and the second 401. Both must
    // return normally.
    server.route("POST", "/sb/auth/v1/logout", std::vector<Reply>{Reply::json(204, ""), Reply::json(401, "{}")});
    runtime::syncWait(auth.logout("at-1"));
    runtime::syncWait(auth.logout("at-1"));
    const auto &request = server.requests().back();
    EXPECT_EQ(ourHeaders(request), "apikey,content-type,accept,authorization");
    EXPECT_EQ(request.header("Authorization"), "Bearer at-1");
    EXPECT_TRUE(request.body.isEmpty());

    // Nothing is expected to listen here, so this covers the other kind of failure: a logout that
    // gets no answer must not throw either.
    const auto nowhere = *Url::parse("http://127.0.0.1:9/sb");
    runtime::syncWait(SupabaseAuth(Config{nowhere, nowhere, "k"}, transport, clock).logout("at-1"));
}

TEST(Tokens, StoredFormCountsSecondsFrom2001)
{
    const Tokens tokens{"a", "r", core::Instant{86400.0}, "u", std::nullopt};
    EXPECT_EQ(core::json::encodeText(tokens), R"({"accessToken":"a","expiresAt":86400,"refreshToken":"r","userId":"u"})");
    // Key order does not matter when reading, a null email equals a missing one, and the unknown
    // key x is ignored.
    EXPECT_EQ(core::json::decodeText<Tokens>(
                  R"({"userId":"u","refreshToken":"r","expiresAt":86400,"accessToken":"a","email":null,"x":1})"),
              tokens);
    const Tokens withEmail{"a", "r", core::Instant{0.25}, "u", "e@x"};
    EXPECT_EQ(core::json::decodeText<Tokens>(core::json::encodeText(withEmail)), withEmail);
    // The refresh token is required, and below, a quoted number is not converted: both must throw
    // rather than yield half-filled tokens.
    EXPECT_THROW(core::json::decodeText<Tokens>(R"({"accessToken":"a","expiresAt":1,"userId":"u"})"),
                 core::json::DecodeError);
    EXPECT_THROW(core::json::decodeText<Tokens>(R"({"accessToken":"a","refreshToken":"r","expiresAt":"1","userId":"u"})"),
                 core::json::DecodeError);
}

} // namespace
} // namespace taldo::api
