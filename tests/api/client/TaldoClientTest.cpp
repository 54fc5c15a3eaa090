/*
 * Checks what each REST call puts on the wire and which value or Problem it gives back.
 * Identifiers and bodies are checked before the token provider is asked, and a token is needed
 * before anything is sent; the tests prove this order through tokenCalls and the server's request
 * count, which must not move when an earlier step fails. Many calls have no route on purpose: the
 * server records the request and answers 404, which is enough when only the request matters.
 */
#include "ClientFixture.h"

#include "support/LogCapture.h"

#include <cmath>
#include <limits>

namespace taldo::api {
namespace {

using namespace std::chrono_literals;

// Answer for both createPlanned and patchPlanned. The id s1 is not part of the create request, so
// finding it in the result shows that the result was decoded from the answer.
const char *const clientSessionJSON =
    R"({"date":"2024-03-05","delivery":"none","discipline":"bike","editable":true,
        "estimate":{"lines":[],"missing":[],"source":"model","targets":[],"thresholds":[]},
        "files":[],"id":"s1","key":false,"optional":false,"source":"taldo","sport":"cycling",
        "updated_at":"2024-03-01T10:00:00Z"})";

using TaldoClientTest = ClientFixture;


TEST_F(TaldoClientTest, MeSendsAnAuthorisedGetAndDecodesTheAnswer)
{
    // The role and id are read and the unknown key extra is ignored, so the service can add fields
    // without breaking the client.
    server.route("GET", "/api/v1/me", Reply::json(200, R"({"athlete_id":"a-1","role":"athlete","extra":{"x":1}})"));
    EXPECT_EQ(runtime::syncWait(client.me()), (Me{"a-1", "athlete"}));
    ASSERT_EQ(server.requests().size(), 1u);
    const auto &request = server.requests()[0];
    EXPECT_EQ(request.target, "/api/v1/me");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    EXPECT_TRUE(request.body.isEmpty());
    // One call asks the provider for exactly one token.
    EXPECT_EQ(tokenCalls, 1);
}

TEST_F(TaldoClientTest, BasePathsJoinWithOneSlash)
{
    // Both possible targets are routed, since syncWait needs a successful answer whichever base is
    // in use.
    server.route("GET", "/v1/me", Reply::json(200, R"({"athlete_id":"a","role":"r"})"));
    server.route("GET", "/api/v1/me", Reply::json(200, R"({"athlete_id":"a","role":"r"})"));
    for (const char *base : {"", "/", "/api", "/api/"}) {
        // The bases "" and "/" must both give /v1/me, and "/api" and "/api/" both /api/v1/me. The
        // temporary client lives until the end of the statement, so it is still there while its
        // task runs.
        runtime::syncWait(makeClient(config(base)).me());
        const QByteArray expected = QByteArray(base).startsWith("/api") ? "/api/v1/me" : "/v1/me";
        EXPECT_EQ(server.requests().back().target, expected) << base;
    }
}

TEST_F(TaldoClientTest, EveryFailureIsOneProblem)
{
    // An expected Problem with an empty title marks a row that must succeed; the loop branches on
    // that.
    struct Row {
        const char *name;
        Reply reply;
        Problem expected;
    };
    // Success is any 2xx that decodes, so 299 passes while an empty 204 fails. In the 404 row the
    // empty title falls back to the standard phrase, and the object detail becomes JSON text with
    // sorted keys: {"b":1,"a":[2]} turns into {"a":[2],"b":1}.
    const std::vector<Row> rows = {
        {"299 decodes", Reply::json(299, R"({"athlete_id":"a","role":"r"})"), {}},
        {"204 without body", Reply::json(204, ""), Problem(204, "Invalid response", "syntax error")},
        {"200 empty", Reply::json(200, ""), Problem(200, "Invalid response", "syntax error")},
        {"200 missing key", Reply::json(200, R"({"athlete_id":"a"})"),
         Problem(200, "Invalid response", "role: missing required key")},
        {"300", Reply::json(300, R"({"title":"Varias"})"), Problem(300, "Varias")},
        {"401 is passed on", Reply::json(401, R"({"title":"Token caducado","detail":"jwt expired"})"),
         Problem(401, "Token caducado", "jwt expired")},
        {"404 empty title", Reply::json(404, R"({"title":"","detail":{"b":1,"a":[2]},"type":"about:blank"})"),
         Problem(404, "Not Found", R"({"a":[2],"b":1})", "about:blank")},
        {"502 HTML", Reply::text(502, "<html><body>Bad gateway</body></html>", "text/html"),
         Problem(502, "Bad Gateway")},
    };
    for (const auto &row : rows) {
        server.route("GET", "/api/v1/me", row.reply);
        const std::size_t before = server.requests().size();
        if (row.expected.title.empty()) {
            EXPECT_EQ(runtime::syncWait(client.me()).athlete_id, "a") << row.name;
        } else {
            const Problem problem = problemOf(client.me());
            EXPECT_EQ(problem.status, row.expected.status) << row.name;
            EXPECT_EQ(problem.title, row.expected.title) << row.name;
            // From 300 up the detail comes from the service and must match exactly. Below that it
            // is the decoder's message, so only a fragment such as "syntax error" has to appear in
            // it.
            if (row.expected.detail && row.expected.status >= 300)
                EXPECT_EQ(problem.detail, row.expected.detail) << row.name;
            else if (row.expected.detail)
                EXPECT_NE(problem.detail.value_or("").find(*row.expected.detail), std::string::npos)
                    << row.name << ": " << problem.description();
            else
                EXPECT_EQ(problem.detail, std::nullopt) << row.name;
            EXPECT_EQ(problem.type, row.expected.type) << row.name;
        }
        // Counted against the size taken before the call, because the server keeps the requests of
        // earlier rows.
        EXPECT_EQ(server.requests().size(), before + 1) << row.name << ": nothing is retried";
    }
}

TEST_F(TaldoClientTest, ATokenProviderFailureEndsTheCallBeforeAnythingIsSent)
{
    // The provider reads tokenFailure at the time of the call, so it can be changed between calls
    // on the same client. A Problem thrown by the provider reaches the caller unchanged.
    tokenFailure = std::make_exception_ptr(Problem(401, "Not signed in"));
    EXPECT_EQ(problemOf(client.me()), Problem(401, "Not signed in"));
    tokenFailure = std::make_exception_ptr(Problem(400, "invalid_grant", "Refresh Token Not Found"));
    EXPECT_EQ(problemOf(client.rides()), Problem(400, "invalid_grant", "Refresh Token Not Found"));
    // Any other exception is wrapped: it becomes a 401 "Not signed in" with the exception's text
    // as its detail.
    tokenFailure = std::make_exception_ptr(std::runtime_error("llavero bloqueado"));
    EXPECT_EQ(problemOf(client.thresholds()), Problem(401, "Not signed in", "llavero bloqueado"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TaldoClientTest, TransportFailuresAreNetworkProblems)
{
    // A held reply never completes, so only the timeout can end this call.
    server.route("GET", "/api/v1/me", Reply::held());
    auto waiting = client.me();
    // The request must have arrived before the clock moves. Advancing earlier could pass the
    // deadline before the call has set it, and the test would then hang.
    server.waitForRequests(1);
    // Takes the manual clock to the timeout without any real waiting. The Problem then has status
    // 0, as no HTTP answer came.
    clock.advance(30s);
    const Problem timedOut = problemOf(std::move(waiting));
    EXPECT_EQ(timedOut.status, 0);
    EXPECT_EQ(timedOut.title, "Network error");

    // Finds a port with no listener: port 0 lets the system pick a free one, and the probe closes
    // at the end of the block, so a later connection there is refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const auto unreachable = *Url::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/api");
    const Problem refused = problemOf(makeClient(Config{unreachable, unreachable, "k"}).me());
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.title, "Network error");
    // The wording comes from the network layer, so the test asks only that there is some.
    EXPECT_FALSE(refused.detail.value_or("").empty());
}

TEST_F(TaldoClientTest, AnIdentifierIsAlwaysOneSegment)
{
    // The routed answers are 500 while an unrouted path gives 404, so a status of 500 proves that
    // the encoded path matched exactly. The slash becomes %2F, and ñ its two UTF-8 bytes, %C3%B1.
    server.route("GET", "/api/v1/trainer/rides/a%2Fb", Reply::json(500, ""));
    server.route("GET", "/api/v1/activities/a%20b%3Fc%23d%25", Reply::json(500, ""));
    server.route("GET", "/api/v1/planning/sessions/%C3%B1", Reply::json(500, ""));
    EXPECT_EQ(problemOf(client.ride("a/b")).status, 500);
    EXPECT_EQ(problemOf(client.activity("a b?c#d%")).status, 500);
    EXPECT_EQ(problemOf(client.plannedSession("ñ")).status, 500);
    ASSERT_EQ(server.requests().size(), 3u);
    // The question mark in the identifier was encoded, so it did not open a query.
    EXPECT_EQ(server.requests()[1].query(), "");

    tokenCalls = 0;
    // Encoding cannot help with these: an empty segment or a dot segment would change which
    // resource the path names. The client refuses them with a 400 whose detail is the path, for
    // example "v1/planning/sessions/../workout.zwo".
    for (const char *id : {"", ".", ".."}) {
        EXPECT_EQ(problemOf(client.ride(id)), Problem(400, "Invalid request", "v1/trainer/rides/" + std::string(id)));
        EXPECT_EQ(problemOf(client.deletePlanned(id)).status, 400);
        EXPECT_EQ(problemOf(client.plannedZwo(id)),
                  Problem(400, "Invalid request", "v1/planning/sessions/" + std::string(id) + "/workout.zwo"));
    }
    // Refused identifiers cost neither a token nor a request; the three requests are those made
    // above.
    EXPECT_EQ(tokenCalls, 0);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(TaldoClientTest, ACredentialNeverFollowsARedirect)
{
    // This server would answer me() with a valid body, so a followed redirect would show up as a
    // success instead of a 307.
    LoopbackServer elsewhere;
    elsewhere.route("GET", "/v1/me", Reply::json(200, R"({"athlete_id":"x","role":"r"})"));
    server.route("GET", "/api/v1/me",
                 Reply::json(307, "").header("Location", elsewhere.url("/v1/me").toUtf8()));
    // A 308 asks for the same method and body to be repeated, which makes it the case where a POST
    // could be sent on. The second server has no route for it, but would still record the request.
    server.route("POST", "/api/v1/planning/sessions",
                 Reply::json(308, "").header("Location", elsewhere.url("/v1/planning/sessions").toUtf8()));
    EXPECT_EQ(problemOf(client.me()), Problem(307, "Temporary Redirect"));
    EXPECT_EQ(problemOf(client.createPlanned(PlanSessionIn{.date = "2025-03-01", .name = "n", .sport = "bike"})).status,
              308);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(TaldoClientTest, ReadEndpointsAskForTheirPaths)
{
    // The wrappers drop the results, so calls with different return types fit in one table. Each
    // lambda is a coroutine whose captures live in the lambda object; keeping those objects in
    // rows keeps the captures valid while the task runs.
    const std::vector<std::pair<std::function<QCoro::Task<void>()>, QByteArray>> rows = {
        {[&]() -> QCoro::Task<void> { co_await client.profile(); }, "/api/v1/profile"},
        {[&]() -> QCoro::Task<void> { co_await client.zones(); }, "/api/v1/profile/zones"},
        {[&]() -> QCoro::Task<void> { co_await client.thresholds(); }, "/api/v1/thresholds"},
        {[&]() -> QCoro::Task<void> { co_await client.trainerSessions(); }, "/api/v1/trainer/sessions"},
        {[&]() -> QCoro::Task<void> { co_await client.rides(); }, "/api/v1/trainer/rides"},
        {[&]() -> QCoro::Task<void> { co_await client.ride("r1"); }, "/api/v1/trainer/rides/r1"},
        {[&]() -> QCoro::Task<void> { co_await client.activity("a1"); }, "/api/v1/activities/a1"},
        {[&]() -> QCoro::Task<void> { co_await client.plannedSession("s1"); }, "/api/v1/planning/sessions/s1"},
        {[&]() -> QCoro::Task<void> { co_await client.activityFuel("a1"); }, "/api/v1/metabolic/activities/a1"},
        {[&]() -> QCoro::Task<void> { co_await client.calibrationProtocols(); }, "/api/v1/calibration/protocols"},
        {[&]() -> QCoro::Task<void> { co_await client.metabolic(); }, "/api/v1/metabolic"},
        {[&]() -> QCoro::Task<void> { co_await client.metabolicCandidates(); }, "/api/v1/metabolic/candidates"},
    };
    for (const auto &[call, target] : rows) {
        // No route is registered, so 404 is the expected end for each row. What counts is the
        // method, target and token recorded by the server.
        EXPECT_EQ(problemOf(call()).status, 404) << target.toStdString();
        EXPECT_EQ(server.requests().back().method, "GET");
        EXPECT_EQ(server.requests().back().target, target);
        EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-1");
    }
}

TEST_F(TaldoClientTest, TheProgramQueryHoldsOnlyTheGivenItemsInOrder)
{
    struct Row {
        std::optional<std::string> planned;
        std::optional<std::string> protocol;
        std::optional<double> ftp;
        QByteArray target;
    };
    // An absent value leaves its item out, while an empty string is sent as "planned_id=". Numbers
    // use their shortest form: 250.0 becomes 250, 250.5 stays, and -0.0 loses its sign. Reserved
    // characters in values are encoded, so "t&2" cannot start a new item.
    const std::vector<Row> rows = {
        {std::nullopt, std::nullopt, std::nullopt, "/api/v1/trainer/program"},
        {"p1", std::nullopt, 250.0, "/api/v1/trainer/program?planned_id=p1&ftp_w=250"},
        {"p1", std::nullopt, 250.5, "/api/v1/trainer/program?planned_id=p1&ftp_w=250.5"},
        {"", std::nullopt, std::nullopt, "/api/v1/trainer/program?planned_id="},
        {"p 1", "t&2", -0.0, "/api/v1/trainer/program?planned_id=p%201&protocol_id=t%262&ftp_w=0"},
    };
    for (const auto &row : rows) {
        problemOf(client.trainerProgram(row.planned, row.protocol, row.ftp));
        EXPECT_EQ(server.requests().back().target, row.target);
    }
    // The range runs backwards on purpose: the client sends the dates as given and leaves judging
    // them to the service.
    problemOf(client.calendar("2025-03-31", "2025-03-01"));
    EXPECT_EQ(server.requests().back().target, "/api/v1/planning/calendar?from=2025-03-31&to=2025-03-01");
}

TEST_F(TaldoClientTest, BodiesAreSortedJSONSentBeforeTheToken)
{
    server.route("POST", "/api/v1/planning/sessions", Reply::json(201, clientSessionJSON));
    server.route("PATCH", "/api/v1/planning/sessions/s1", Reply::json(200, clientSessionJSON));
    const PlanSession created = runtime::syncWait(
        client.createPlanned(PlanSessionIn{.date = "2025-03-01", .name = "Umbral 4/5", .sport = "bike"}));
    EXPECT_EQ(created.id, "s1");
    const auto &post = server.requests().back();
    EXPECT_EQ(ourHeaders(post), "accept,content-type,authorization");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    // Fields that were not set are left out, keys are in alphabetical order, and the slash is
    // written as \/, so the comparison is byte for byte.
    EXPECT_EQ(post.body, R"({"date":"2025-03-01","name":"Umbral 4\/5","sport":"bike"})");

    runtime::syncWait(client.patchPlanned("s1", PlanSessionPatch{}));
    EXPECT_EQ(server.requests().back().method, "PATCH");
    // A patch with nothing set is still a JSON object, not an empty body.
    EXPECT_EQ(server.requests().back().body, "{}");

    // Starts the count afresh and notes the requests so far, so that the checks at the end cover
    // only the refused calls.
    tokenCalls = 0;
    const std::size_t sent = server.requests().size();
    PlanSessionPatch odd;
    // JSON has no form for NaN or infinity, so encoding the body fails. That must surface as a 400
    // before the provider is asked.
    odd.duration_s = std::numeric_limits<double>::quiet_NaN();
    const Problem refused = problemOf(client.patchPlanned("s1", odd));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.title, "Invalid request");
    MetabolicFitIn fit;
    fit.mass_kg = std::numeric_limits<double>::infinity();
    EXPECT_EQ(problemOf(client.metabolicPreview(fit)).status, 400);
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(tokenCalls, 0);
}

TEST_F(TaldoClientTest, PreviewAndSaveSendTheSameBodyToTheirPaths)
{
    MetabolicFitIn fit;
    fit.mass_kg = 71.5;
    fit.sport = "bike";
    // Neither path is routed, so both calls end in a Problem that is dropped; the recorded
    // requests are compared instead.
    problemOf(client.metabolicPreview(fit));
    problemOf(client.metabolicSaveProfile(fit));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].target, "/api/v1/metabolic/preview");
    EXPECT_EQ(server.requests()[1].target, "/api/v1/metabolic/profiles");
    EXPECT_EQ(server.requests()[0].body, server.requests()[1].body);
    EXPECT_EQ(server.requests()[0].method, "POST");

    // Default inputs are enough here, as only the targets are checked.
    problemOf(client.calibrationEvaluate(CalibEvaluateIn{}));
    problemOf(client.calibrationRegister(CalibRegisterIn{}));
    problemOf(client.calibrationSchedule(CalibScheduleTestIn{}));
    problemOf(client.metabolicSchedule(MetabolicScheduleIn{}));
    std::vector<QByteArray> targets;
    // Starts at 2 to skip the preview and save requests made above.
    for (std::size_t i = 2; i < server.requests().size(); ++i)
        targets.push_back(server.requests()[i].target);
    EXPECT_EQ(targets, (std::vector<QByteArray>{"/api/v1/calibration/evaluate", "/api/v1/calibration/register",
                                                "/api/v1/calibration/schedule", "/api/v1/metabolic/schedule"}));
}

TEST_F(TaldoClientTest, DeleteSucceedsOnAny2xxAndFailsWithTheAnswer)
{
    // Served in turn, one per call. An empty 204 and a 200 with text that is not JSON both
    // succeed, so a successful answer's body is not decoded; the 404 body is, and gives the
    // Problem its title.
    server.route("DELETE", "/api/v1/planning/sessions/s1", std::vector<Reply>{Reply::json(204, ""), Reply::text(200, "not json"),
                                                                                Reply::json(404, R"({"title":"No existe"})")});
    runtime::syncWait(client.deletePlanned("s1"));
    runtime::syncWait(client.deletePlanned("s1"));
    EXPECT_EQ(problemOf(client.deletePlanned("s1")), Problem(404, "No existe"));
    EXPECT_EQ(server.requests()[0].header("Accept"), "application/json");
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok-1");
}

} // namespace
} // namespace taldo::api
