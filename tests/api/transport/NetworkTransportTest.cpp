/*
 * Drives NetworkTransport against real loopback connections while time comes from a manual clock.
 * Tests give the server a route, send through HTTP::send, and either wait for the result at once
 * or start the request, pump Qt's events until the server has seen it, and then move the clock.
 * That pump matters: time advanced too early would pass before the request is under way. Answers
 * with a status come back as results, whereas time-outs, cut connections and refusals arrive as a
 * Problem with status 0.
 */
#include "api/NetworkTransport.h"

#include "api/HTTP.h"
#include "api/Problem.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "support/LoopbackServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace taldo::api {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::pumpUntil;
using test::Reply;

// `problem` stays empty when the send succeeded, so it tells something only once `ended` is true.
struct Outcome {
    bool ended = false;
    std::optional<Problem> problem;
};

// Awaits a send in the background; its outcome lands in `out`.
QCoro::Task<void> collect(QCoro::Task<HTTPResult> task, Outcome &out)
{
    try {
        co_await std::move(task);
    } catch (const Problem &p) {
        out.problem = p;
    }
    // Set last, so that a test which sees `ended` can already read the problem.
    out.ended = true;
}

std::string text(const std::vector<std::uint8_t> &bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The member order matters: `transport` is built from `manager` and `clock`, so both must be
// declared before it, which also makes them outlive it.
class NetworkTransportTest : public ::testing::Test {
protected:
    QNetworkAccessManager manager;
    runtime::ManualClock clock;
    LoopbackServer server;
    NetworkTransport transport{manager, clock};

    HTTPRequest get(const char *path)
    {
        HTTPRequest request;
        request.url = QUrl(server.url(path));
        return request;
    }

    // The reply of the request under way (finished ones may wait for their deletion).
    QNetworkReply *runningReply()
    {
        for (QNetworkReply *reply : manager.findChildren<QNetworkReply *>())
            if (!reply->isFinished())
                return reply;
        return nullptr;
    }

    // Sends through HTTP::send, as the clients do, and returns its Problem.
    Problem problemOf(HTTPTransport &t, HTTPRequest request)
    {
        try {
            runtime::syncWait(HTTP::send(t, std::move(request)));
        } catch (const Problem &p) {
            return p;
        }
        // Reached only when no Problem was thrown. The failure is recorded without stopping the
        // test, and the empty Problem lets the caller's checks run on.
        ADD_FAILURE() << "the request did not fail";
        return {};
    }
};

TEST_F(NetworkTransportTest, ReturnsStatusBodyAndHeadersOfAnyAnswer)
{
    server.route("GET", "/v1/me", Reply::json(200, R"({"athlete_id":"a","role":"athlete"})").header("X-Request-Id", "42"));
    server.route("GET", "/v1/nothing", Reply::json(404, R"({"title":"No existe"})"));
    const HTTPResult ok = runtime::syncWait(HTTP::send(transport, get("/v1/me")));
    EXPECT_EQ(ok.response.statusCode, 200);
    EXPECT_EQ(text(ok.body), R"({"athlete_id":"a","role":"athlete"})");
    // Neither lookup uses the capitals the header was sent with, so this checks that names are
    // matched without regard to case.
    EXPECT_EQ(ok.response.header("content-type"), "application/json");
    EXPECT_EQ(ok.response.header("X-REQUEST-ID"), "42");

    const HTTPResult missing = runtime::syncWait(HTTP::send(transport, get("/v1/nothing")));
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_EQ(text(missing.body), R"({"title":"No existe"})");

    server.route("GET", "/health", Reply::json(503, ""));
    const HTTPResult busy = runtime::syncWait(HTTP::send(transport, get("/health")));
    EXPECT_EQ(busy.response.statusCode, 503);
    EXPECT_TRUE(busy.body.empty());
}

// A status wrongly taken for a transport failure would throw a Problem out of syncWait and fail
// the test, so reaching the comparisons is part of the check.
TEST_F(NetworkTransportTest, EveryClientAndServerErrorStatusIsAnAnswerWithItsBody)
{
    // Qt files some statuses under protocol errors (400, 418) rather than
    // content or server errors; each is still a complete answer.
    for (const int status : {400, 401, 403, 404, 409, 410, 418, 422, 429, 500, 501, 502, 503, 599}) {
        server.route("GET", "/v1/plan/sessions", Reply::json(status, R"({"title":"t"})"));
        const HTTPResult result = runtime::syncWait(HTTP::send(transport, get("/v1/plan/sessions")));
        EXPECT_EQ(result.response.statusCode, status);
        EXPECT_EQ(text(result.body), R"({"title":"t"})") << status;
    }
}

TEST_F(NetworkTransportTest, SendsMethodHeadersAndBody)
{
    server.route("PATCH", "/v1/plan/sessions", Reply::json(201, "{}"));
    HTTPRequest request = get("/v1/plan/sessions");
    request.method = "PATCH";
    request.setHeader("Authorization", "Bearer t0k3n");
    request.setHeader("Content-Type", "application/json");
    const std::string body = R"({"name":"Umbral"})";
    request.body.assign(body.begin(), body.end());
    EXPECT_EQ(runtime::syncWait(HTTP::send(transport, request)).response.statusCode, 201);
    // An assertion rather than an expectation, because the next line indexes the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    const auto &seen = server.requests()[0];
    EXPECT_EQ(seen.method, "PATCH");
    EXPECT_EQ(seen.target, "/v1/plan/sessions");
    EXPECT_EQ(seen.header("authorization"), "Bearer t0k3n");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    EXPECT_EQ(seen.body.toStdString(), body);
}

TEST_F(NetworkTransportTest, AnIdleRequestTimesOutAfterThirtySeconds)
{
    // The server reads the request and never answers.
    server.route("GET", "/v1/trainer/rides", Reply::held());
    auto task = HTTP::send(transport, get("/v1/trainer/rides"));
    pumpUntil([&] { return server.requests().size() == 1; });

    Outcome outcome;
    auto waiter = collect(std::move(task), outcome);
    // One nanosecond short of the limit nothing may end; the events are processed so that a
    // time-out fired too early would show. The last nanosecond then completes exactly 30 s.
    clock.advance(30s - 1ns);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.ended);
    clock.advance(1ns);
    pumpUntil([&] { return outcome.ended; });
    EXPECT_EQ(outcome.problem, Problem(0, "Network error", runtime::TimeoutError().what()));
}

// The headers arrive at 20 s and move the limit from 30 s to 50 s. The test looks at 30 s, at 50 s
// less a nanosecond, and at 50 s, where the request must end.
TEST_F(NetworkTransportTest, ProgressRestartsTheTimeOut)
{
    server.route("GET", "/fit", Reply::held());
    Outcome outcome;
    auto waiter = collect(HTTP::send(transport, get("/fit")), outcome);
    pumpUntil([&] { return server.requests().size() == 1; });

    clock.advance(20s);
    server.writeToHeld("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
    const auto replies = manager.findChildren<QNetworkReply *>();
    ASSERT_EQ(replies.size(), 1);
    // The client must have seen the headers before the clock moves on, or the idle time would
    // restart from a later moment than 20 s.
    pumpUntil([&] { return replies[0]->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); });

    clock.advance(10s); // 30 s after the start, 10 s after the headers
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.ended);
    clock.advance(20s - 1ns);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.ended);
    clock.advance(1ns);
    pumpUntil([&] { return outcome.ended; });
    EXPECT_EQ(outcome.problem, Problem(0, "Network error", runtime::TimeoutError().what()));
}

// A server that drips one byte every 20 s never leaves the request idle
// for 30 s: the request still ends at its kind's deadline, with the idle
// time-out's error.
TEST_F(NetworkTransportTest, ABodyDrippedSlowlyEndsAtTheDeadlineOfItsKind)
{
    struct Row {
        RequestKind kind;
        runtime::Duration deadline;
    };
    for (const auto &[kind, deadline] : {Row{RequestKind::json, 60s}, Row{RequestKind::upload, 10min},
                                         Row{RequestKind::download, 10min}}) {
        EXPECT_EQ(NetworkTransport::deadline(kind), deadline);
        server.route("POST", "/drip", Reply::held());
        HTTPRequest request = get("/drip");
        request.method = "POST";
        request.kind = kind;
        request.body = {'{', '}'};
        // The server keeps its requests over the rows, so each row waits for one more than it
        // found.
        const std::size_t before = server.requests().size();
        Outcome outcome;
        auto waiter = collect(HTTP::send(transport, request), outcome);
        pumpUntil([&] { return server.requests().size() == before + 1; });
        // The declared 1000 bytes are far more than the loop sends, so the body can never complete
        // and only a time limit can end the request.
        server.writeToHeld("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        QNetworkReply *reply = runningReply();
        ASSERT_TRUE(reply);
        pumpUntil([&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); });

        runtime::Duration elapsed{};
        // Stops at the last multiple of 20 s below the deadline: for 60 s it drips at 20 and 40,
        // for 10 min up to 580 s. The idle limit would then fall at 70 s or 610 s, after the
        // deadline, so the end seen below can only come from the deadline.
        for (qint64 dripped = 1; elapsed + 20s < deadline; ++dripped) {
            clock.advance(20s);
            elapsed += 20s;
            server.writeToHeld("x");
            // Waits until the drip has reached the reply, so that the idle time restarts at the
            // present clock value before the next step. The count works because the bytes stay
            // unread in the reply.
            pumpUntil([&] { return reply->bytesAvailable() == dripped; });
            ASSERT_FALSE(outcome.ended) << elapsed.count();
        }
        clock.advance(deadline - elapsed - 1ns);
        QCoreApplication::processEvents();
        EXPECT_FALSE(outcome.ended);
        clock.advance(1ns);
        pumpUntil([&] { return outcome.ended; });
        EXPECT_EQ(outcome.problem, Problem(0, "Network error", runtime::TimeoutError().what()));
        // Neither the idle wait nor the deadline wait may stay on the clock once the request is
        // over.
        EXPECT_EQ(clock.pendingSleeps(), 0u);
        // Releases this row's connection before the next row holds its own.
        server.closeHeld();
    }
}

TEST_F(NetworkTransportTest, TheTimeOutIsAnOption)
{
    server.route("GET", "/slow", Reply::held());
    // Shares the fixture's manager and clock, so only the limit differs: 5 s must end a request
    // that the default transport would leave waiting until 30 s.
    NetworkTransport quick(manager, clock, {.timeout = 5s});
    auto task = HTTP::send(quick, get("/slow"));
    pumpUntil([&] { return server.requests().size() == 1; });
    Outcome outcome;
    auto waiter = collect(std::move(task), outcome);
    clock.advance(5s);
    pumpUntil([&] { return outcome.ended; });
}

TEST_F(NetworkTransportTest, BodiesOverTheBoundAreRefused)
{
    // The bound is inclusive: 1000 bytes pass and 5000 do not.
    NetworkTransport bounded(manager, clock, {.maxBodyBytes = 1000});
    server.route("GET", "/declared", Reply::bytes(200, QByteArray(5000, 'x')));
    server.route("GET", "/exact", Reply::bytes(200, QByteArray(1000, 'x')));
    // No length: the body runs until the connection closes.
    server.route("GET", "/undeclared",
                 Reply::verbatim(QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + QByteArray(5000, 'y')));
    const Problem declared = problemOf(bounded, get("/declared"));
    EXPECT_EQ(declared.status, 0);
    EXPECT_EQ(declared.title, "Network error");
    EXPECT_NE(declared.detail.value_or("").find("tamaño máximo"), std::string::npos) << declared.description();
    // A body without a declared length has to be stopped by what arrives, yet it must give the
    // same message as one whose length was announced.
    EXPECT_EQ(problemOf(bounded, get("/undeclared")).detail, declared.detail);
    EXPECT_EQ(runtime::syncWait(HTTP::send(bounded, get("/exact"))).body.size(), 1000u);
}

TEST_F(NetworkTransportTest, ABodyCutShortIsATransportFailure)
{
    server.route("GET", "/fit", Reply::held());
    auto task = HTTP::send(transport, get("/fit"));
    pumpUntil([&] { return server.requests().size() == 1; });
    // Ten of the hundred promised bytes are sent before the close. The 200 status has already
    // arrived, but a partial body must not be returned as a result.
    server.writeToHeld("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b");
    server.closeHeld();
    Outcome outcome;
    auto waiter = collect(std::move(task), outcome);
    pumpUntil([&] { return outcome.ended; });
    ASSERT_TRUE(outcome.problem);
    EXPECT_TRUE(outcome.problem->isNetwork());
    EXPECT_EQ(outcome.problem->title, "Network error");
}

TEST_F(NetworkTransportTest, NoServerIsANetworkProblem)
{
    quint16 closedPort = 0;
    {
        // The probe takes a free port and gives it back at the end of the block, which leaves a
        // port number where nothing listens.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    HTTPRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(closedPort));
    const Problem problem = problemOf(transport, request);
    EXPECT_EQ(problem.status, 0);
    EXPECT_EQ(problem.title, "Network error");
    EXPECT_TRUE(problem.detail && !problem.detail->empty());
}

TEST_F(NetworkTransportTest, OnlyHttpAndHttpsAreSent)
{
    HTTPRequest request;
    // QNetworkAccessManager can open file URLs by itself, so the transport has to turn this scheme
    // down before handing the request over.
    request.url = QUrl(QStringLiteral("file:///etc/hostname"));
    const Problem problem = problemOf(transport, request);
    EXPECT_EQ(problem, Problem(0, "Network error", "Solo se admiten direcciones http y https."));
}

TEST_F(NetworkTransportTest, AStopRequestAbortsTheRequest)
{
    server.route("GET", "/v1/me", Reply::held());
    std::stop_source stop;
    auto task = HTTP::send(transport, get("/v1/me"), stop.get_token());
    pumpUntil([&] { return server.requests().size() == 1; });
    Outcome outcome;
    auto waiter = collect(std::move(task), outcome);
    // The request is already held by the server here, so the stop has to interrupt a running
    // exchange. It surfaces as a network Problem with the cancellation text, and its waits must
    // leave the clock too.
    stop.request_stop();
    pumpUntil([&] { return outcome.ended; });
    EXPECT_EQ(outcome.problem, Problem(0, "Network error", runtime::CancelledError().what()));
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

TEST_F(NetworkTransportTest, AFinishedRequestLeavesNoSleepBehind)
{
    server.route("GET", "/v1/x", Reply::json(204, ""));
    EXPECT_EQ(runtime::syncWait(HTTP::send(transport, get("/v1/x"))).response.statusCode, 204);
    // A normal end must also cancel the time limits, not just let them run out later.
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

TEST_F(NetworkTransportTest, RedirectsAreFollowedOnlyWhenTheRequestAllowsIt)
{
    LoopbackServer elsewhere;
    elsewhere.route("GET", "/landing", Reply::json(200, R"({"ok":true})"));
    server.route("GET", "/moved", Reply::json(307, "").header("Location", elsewhere.url("/landing").toUtf8()));

    HTTPRequest manual = get("/moved");
    // With redirects off, the 307 itself is the answer, even for a request with a credential: it
    // is neither an error nor followed, and the other server sees nothing.
    manual.setHeader("Authorization", "Bearer secret");
    const HTTPResult stayed = runtime::syncWait(HTTP::send(transport, manual));
    EXPECT_EQ(stayed.response.statusCode, 307);
    EXPECT_TRUE(elsewhere.requests().empty());

    HTTPRequest followed = get("/moved");
    followed.followRedirects = true;
    const HTTPResult landed = runtime::syncWait(HTTP::send(transport, followed));
    EXPECT_EQ(landed.response.statusCode, 200);
    EXPECT_EQ(elsewhere.count("GET", "/landing"), 1u);
}

// Whatever the caller asked, a credential goes no further than its origin
// (another port is another origin). (One without any follows anywhere: above.)
TEST_F(NetworkTransportTest, ARedirectToAnotherOriginIsNeverFollowedWithACredential)
{
    LoopbackServer elsewhere;
    elsewhere.route("GET", "/landing", Reply::json(200, R"({"ok":true})"));
    elsewhere.route("POST", "/landing", Reply::json(200, R"({"ok":true})"));
    server.route("GET", "/landing", Reply::json(200, R"({"here":true})"));
    server.route("GET", "/away", Reply::json(307, "").header("Location", elsewhere.url("/landing").toUtf8()));
    // 307 and 308 keep the method and body when followed, so a followed POST would hand the
    // refresh token to the other server. That server has a POST route as well, ready to answer
    // one.
    server.route("POST", "/away", Reply::json(308, "").header("Location", elsewhere.url("/landing").toUtf8()));
    server.route("GET", "/near", Reply::json(302, "").header("Location", server.url("/landing").toUtf8()));

    struct Row {
        const char *name;
        // Puts one kind of credential on an otherwise plain request, so each row shows that this
        // kind alone is enough for a refusal.
        std::function<void(HTTPRequest &)> credential;
    };
    const std::vector<Row> rows{
        {"bearer token", [](HTTPRequest &r) { r.setHeader("Authorization", "Bearer secret"); }},
        {"service key", [](HTTPRequest &r) { r.setHeader("apikey", "anon.key"); }},
        {"cookie", [](HTTPRequest &r) { r.setHeader("Cookie", "sid=secret"); }},
        {"refresh token in the body",
         [](HTTPRequest &r) {
             // The only row without a credential header: the secret is in the body, and
             // carriesCredentials must still report it.
             r.method = "POST";
             const std::string body = R"({"refresh_token":"secret"})";
             r.body.assign(body.begin(), body.end());
         }},
    };
    for (const auto &row : rows) {
        HTTPRequest away = get("/away");
        away.followRedirects = true;
        row.credential(away);
        EXPECT_TRUE(away.carriesCredentials()) << row.name;
        const Problem refused = problemOf(transport, away);
        EXPECT_EQ(refused.status, 0) << row.name;
        EXPECT_EQ(refused.title, "Network error");
        EXPECT_NE(refused.detail.value_or("").find("otro origen"), std::string::npos) << refused.description();
    }
    // The error alone would not prove that nothing leaked; this shows that no row's request
    // reached the other origin.
    EXPECT_TRUE(elsewhere.requests().empty());

    HTTPRequest near = get("/near");
    near.followRedirects = true;
    near.setHeader("Authorization", "Bearer secret");
    EXPECT_EQ(text(runtime::syncWait(HTTP::send(transport, near)).body), R"({"here":true})");
    // The last request recorded is the one for `/landing`, so the credential is still sent after a
    // redirect within the same origin.
    EXPECT_EQ(server.requests().back().header("authorization"), "Bearer secret");
    EXPECT_FALSE(get("/away").carriesCredentials());
}

TEST_F(NetworkTransportTest, AResetConnectionIsANetworkProblemWhoseTextHoldsNoQuery)
{
    server.route("GET", "/before", Reply::resetting(Reply::Reset::beforeReading));
    server.route("GET", "/after", Reply::resetting(Reply::Reset::afterReading));
    for (const char *path : {"/before?token=SECRET", "/after?token=SECRET"}) {
        HTTPRequest request;
        // Puts the secret in the user information as well as in the query, since Qt's error texts
        // may quote the address. Neither place may show up in the description.
        request.url = QUrl(server.url(path).replace("127.0.0.1", "user:SECRET@127.0.0.1"));
        const Problem problem = problemOf(transport, request);
        EXPECT_EQ(problem.status, 0) << path;
        EXPECT_EQ(problem.title, "Network error");
        EXPECT_EQ(problem.description().find("SECRET"), std::string::npos) << problem.description();
    }
    // (Qt sends a request once more when the connection ends before any answer.)
    EXPECT_GE(server.requests().size(), 2u);
}

TEST_F(NetworkTransportTest, ACallFromAnotherThreadRunsOnTheManagersThread)
{
    server.route("GET", "/v1/me", Reply::json(200, "{}"));
    QThread worker;
    QObject actor;
    // `actor` lives on the worker thread, so callOn starts the send there, away from the thread of
    // `manager`. A QNetworkAccessManager may be used only from its own thread, so the transport
    // has to carry the work over.
    actor.moveToThread(&worker);
    worker.start();
    const HTTPRequest request = get("/v1/me");
    auto call = runtime::callOn(&actor, [this, request] { return HTTP::send(transport, request); });
    EXPECT_EQ(runtime::syncWait(std::move(call)).response.statusCode, 200);
    // The thread must have finished before `actor` and `worker` go out of scope, because
    // destroying a running QThread aborts the program.
    worker.quit();
    worker.wait();
}

} // namespace
} // namespace taldo::api
