/*
 * Checks what becomes of a queued item once the worker has tried to send it. The answer's status
 * is turned by classify into an outcome (retry, blocked or failed), and the outcome decides the
 * item's state, its count of attempts, its error text and when it is due again. The fixture tests
 * run this against a scripted server: steps queued for a session are used up one by one, and then
 * its requests succeed. They also cover the token refresh and a stop in the middle of a request.
 */
#include "OutboxFixture.h"

#include "api/models/TrainerSessionsOut.h"
#include "core/support/RecordCoding.h"

namespace taldo::sync::testing {
namespace {

using Outcome = OutboxWorker::Outcome;

TEST(OutboxClassify, EveryStatusHasOneOutcome)
{
    const auto upload = OutboxKind::uploadRide;
    const auto patch = OutboxKind::patchPlanned;
    struct Row {
        std::int64_t status;
        std::optional<std::string> detail;
        OutboxKind kind;
        Outcome outcome;
    };
    // The rows sit on the edges of the ranges: 299 is still an unreadable success and 599 still a
    // server error, both retried, while 100, 302 and 600 fail for good. The server's detail is
    // shown for 409, 422 and the statuses without a rule of their own; for 401 to 404 and the
    // retried ones a fixed text replaces it. The kind picks the fallback text, as in the two rows
    // for 418.
    const std::vector<Row> rows{
        {0, "timeout", upload, Outcome::retry("Sin conexión")},
        {200, "items: missing", patch, Outcome::retry("Respuesta inválida del servidor; se reintentará")},
        {299, std::nullopt, upload, Outcome::retry("Respuesta inválida del servidor; se reintentará")},
        {401, "jwt", upload, Outcome::retry("Sesión expirada; inicia sesión de nuevo")},
        {402, "x", patch, Outcome::blocked(402, "Cuenta bloqueada por facturación")},
        {403, "x", upload, Outcome::blocked(403, "Cuenta suspendida")},
        {404, "borrada", patch, Outcome::failed("Ya no existe en TALDO")},
        {408, std::nullopt, upload, Outcome::retry("El servidor tardó demasiado en responder")},
        {409, "En la papelera", upload, Outcome::failed("En la papelera")},
        {409, std::nullopt, upload, Outcome::failed("Esta sesión está en la papelera; restáurala desde la web")},
        {409, std::nullopt, patch, Outcome::failed("La sesión cambió en TALDO; se descartó el cambio local")},
        {413, std::nullopt, upload, Outcome::failed("Archivo demasiado grande (máximo 25 MB)")},
        {422, std::nullopt, upload, Outcome::failed("La API rechazó el archivo")},
        {422, std::nullopt, OutboxKind::deletePlanned, Outcome::failed("La API rechazó los datos")},
        {422, "fecha", patch, Outcome::failed("fecha")},
        {429, "x", patch, Outcome::retry("Demasiadas solicitudes; se reintentará")},
        {503, "x", upload, Outcome::retry("Error del servidor (503)")},
        {599, std::nullopt, patch, Outcome::retry("Error del servidor (599)")},
        {302, "Found", upload, Outcome::failed("Found")},
        {418, std::nullopt, upload, Outcome::failed("No se pudo subir la sesión")},
        {418, std::nullopt, OutboxKind::createPlanned, Outcome::failed("No se pudo guardar la sesión")},
        {100, std::nullopt, patch, Outcome::failed("No se pudo guardar la sesión")},
        {600, std::nullopt, patch, Outcome::failed("No se pudo guardar la sesión")}};
    for (const auto &row : rows)
        EXPECT_EQ(OutboxWorker::classify(api::Problem(row.status, "Title", row.detail), row.kind), row.outcome)
            << row.status;
}

using OutboxProcessTest = OutboxFixture;

TEST_F(OutboxProcessTest, AnExpiredTokenIsRefreshedOnceForAnAttempt)
{
    platform.add("ps-1", "2024-03-05", "a");
    // One refusal only, so the repeated request succeeds. The refresh and the repeat belong to the
    // same attempt, which is why the count of attempts stays at 0 and no error is stored.
    platform.script["delete ps-1"] = {FakePlatform::Step::refuse(401)};
    enqueueDeletion("ps-1");
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(only().attempts, 0);
    EXPECT_EQ(only().lastError, std::nullopt);
    EXPECT_EQ(server.count("POST", "/sb/auth/v1/token"), 1u);
    // The last request is the repeated deletion, and it must carry the new token and not the
    // refused one.
    EXPECT_EQ(server.requests().back().header("authorization"), QByteArray("Bearer at-1"));
    EXPECT_EQ(calls, std::vector<std::string>{});

    // Refused again after the refresh: the session has expired.
    sql("DELETE FROM outbox");
    platform.add("ps-2", "2024-03-05", "a");
    platform.script["delete ps-2"] = {FakePlatform::Step::refuse(401), FakePlatform::Step::refuse(401)};
    enqueueDeletion("ps-2");
    pass();
    EXPECT_EQ(only().state, OutboxState::pending);
    EXPECT_EQ(only().attempts, 1);
    EXPECT_EQ(only().lastError, "Sesión expirada; inicia sesión de nuevo");
    EXPECT_EQ(calls, std::vector<std::string>{"auth problem"});
    // The count runs over both halves of the test: one refresh each, so the second 401 did not
    // start another.
    EXPECT_EQ(server.count("POST", "/sb/auth/v1/token"), 2u);
}

TEST_F(OutboxProcessTest, WithoutASessionOrANetworkTheRefreshEndsTheAttempt)
{
    // A worker without an auth object has nothing to refresh with, so the 401 stands and no token
    // request goes out.
    worker = makeWorker(nullptr, settings, ridesDirectory);
    platform.add("ps-1", "2024-03-05", "a");
    platform.script["delete ps-1"] = {FakePlatform::Step::refuse(401)};
    enqueueDeletion("ps-1");
    pass();
    EXPECT_EQ(only().lastError, "Sesión expirada; inicia sesión de nuevo");
    EXPECT_EQ(server.count("POST", "/sb/auth/v1/token"), 0u);
    EXPECT_EQ(calls, std::vector<std::string>{"auth problem"});

    worker = makeWorker();
    calls.clear();
    // The failed attempt pushed the item into the future; this makes it due again without moving
    // the clock.
    sql("UPDATE outbox SET nextAttempt = 0");
    platform.script["delete ps-1"] = {FakePlatform::Step::refuse(401)};
    // The refresh itself loses its connection. That says nothing about the session, so the attempt
    // ends as an offline one: it is counted and retried, but no auth problem is reported.
    server.route("POST", "/sb/auth/v1/token", Reply::resetting(Reply::Reset::beforeReading));
    pass();
    EXPECT_EQ(only().state, OutboxState::pending);
    EXPECT_EQ(only().attempts, 2);
    EXPECT_EQ(only().lastError, "Sin conexión");
    EXPECT_EQ(calls, std::vector<std::string>{});
}

TEST_F(OutboxProcessTest, AnAccountLockBlocksTheItemAndTellsTheAppCore)
{
    platform.add("ps-1", "2024-03-05", "a");
    // Only the first deletion is refused. The item behind it is for the same session and still
    // goes out, so a blocked item does not hold back later ones as a waiting retry does. The block
    // is not counted as an attempt.
    platform.script["delete ps-1"] = {FakePlatform::Step::refuse(402, R"({"title":"Payment Required"})")};
    enqueueDeletion("ps-1");
    enqueueDeletion("ps-1");
    EXPECT_EQ(pass(), 2);
    EXPECT_EQ(states(), (std::vector<std::string>{"blocked", "done"})); // other items go on
    const auto blocked = await(outbox.all()).front();
    EXPECT_EQ(blocked.lastError, "Cuenta bloqueada por facturación");
    EXPECT_EQ(blocked.attempts, 0);
    EXPECT_EQ(auth->state(), AuthState(Locked{402}));
    EXPECT_EQ(calls, std::vector<std::string>{"auth problem"});
}

TEST_F(OutboxProcessTest, RetriesBackOffUpToFiveMinutes)
{
    platform.add("ps-1", "2024-03-05", "a");
    platform.script["patch ps-1"] = std::deque<FakePlatform::Step>(11, FakePlatform::Step::refuse(503));
    PatchPlannedPayload patch{"ps-1", {}};
    patch.body.name = "Nuevo";
    await(worker->enqueue(OutboxKind::patchPlanned, OutboxPayload::encode(patch)));
    // The delay is 2 to the power of the attempts, capped at 300 seconds: the eighth failure waits
    // 256, and the ninth would wait 512 but gets 300. Up to one second may come on top, hence the
    // range checked below.
    const std::vector<double> lows{2, 4, 8, 16, 32, 64, 128, 256, 300, 300, 300};
    for (std::size_t i = 0; i < lows.size(); ++i) {
        // 301 seconds is the longest possible delay, so the item is due in each round whatever was
        // added to it.
        clock.advance(std::chrono::seconds(i ? 301 : 0));
        pass();
        const auto item = only();
        EXPECT_EQ(item.attempts, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(item.lastError, "Error del servidor (503)");
        const double delay = item.nextAttempt - item.updatedAt;
        EXPECT_GE(delay, lows[i]) << i;
        EXPECT_LE(delay, lows[i] + 1) << i;
    }
    clock.advance(301s);
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(only().attempts, 11); // kept once done
    EXPECT_EQ(platform.sessions.at("ps-1").name, "Nuevo");
}

TEST_F(OutboxProcessTest, UnreadableItemsFailAndUnreadableAnswersAreRetried)
{
    // An empty object has no session id, so the payload cannot be decoded. Sending it again could
    // not help, and the item fails at once.
    await(worker->enqueue(OutboxKind::patchPlanned, {'{', '}'}));
    clock.advance(1s);
    platform.add("ps-1", "2024-03-05", "a");
    // A success whose body is not JSON. The stored change is fine and only the answer is not, so
    // this one stays pending.
    server.route("PATCH", api("v1/planning/sessions/ps-1"), Reply::json(200, "<html>ok</html>"));
    PatchPlannedPayload patch{"ps-1", {}};
    await(worker->enqueue(OutboxKind::patchPlanned, OutboxPayload::encode(patch)));
    pass();
    const auto all = await(outbox.all());
    EXPECT_EQ(all[0].state, OutboxState::failed);
    EXPECT_EQ(all[0].lastError, "Datos pendientes ilegibles");
    EXPECT_EQ(all[1].state, OutboxState::pending);
    EXPECT_EQ(all[1].lastError, "Respuesta inválida del servidor; se reintentará");
}

TEST_F(OutboxProcessTest, AStopDuringAFailingRequestPutsTheItemBackAsItWas)
{
    platform.add("ps-1", "2024-03-05", "a");
    server.route("DELETE", api("v1/planning/sessions/ps-1"), Reply::held());
    enqueueDeletion("ps-1");
    enqueueDeletion("ps-1");
    const auto before = await(outbox.all());
    std::stop_source stop;
    auto running = worker->runOnce(stop.get_token());
    // The stop must come while the request is under way, so wait until the server has it;
    // otherwise the pass could end before anything was sent.
    server.waitForRequests(1);
    EXPECT_EQ(states(), (std::vector<std::string>{"inFlight", "pending"}));
    stop.request_stop();
    // The interrupted item counts neither as handled nor as a failed attempt: the pass returns 0,
    // and the queue equals the copy taken before it.
    EXPECT_EQ(await(std::move(running)), 0);
    EXPECT_EQ(await(outbox.all()), before);
    EXPECT_EQ(server.requests().size(), 1u); // the next item is not taken
    server.closeHeld();
    server.route("DELETE", api("v1/planning/sessions/ps-1"), Reply::json(204, {}));
    EXPECT_EQ(pass(), 2); // the pass guard was released
}

} // namespace
} // namespace taldo::sync::testing
