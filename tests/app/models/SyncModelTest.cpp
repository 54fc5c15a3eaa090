#include "AppFixture.h"

#include "api/models/CalibProtocolsOut.h"
#include "api/models/MetabolicOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/ProfileOut.h"
#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainerRidesOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "app/models/SyncModel.h"
#include "core/support/RecordCoding.h"
#include "store/Paths.h"
#include "support/HangGuard.h"

#include <SQLiteCpp/Database.h>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using design::ChipTone;
using store::OutboxState;

store::OutboxItem item(OutboxState state, core::Instant created, std::string payload = "{}",
                       store::OutboxKind kind = store::OutboxKind::uploadRide)
{
    return store::OutboxItem(core::Uuid::random(), kind, store::sql::Bytes(payload.begin(), payload.end()), 1,
                             created, std::nullopt, state, created);
}

TEST(SyncTexts, Relative)
{
    const core::Instant now = core::Instant::fromUnixSeconds(1'700'000'000);
    const std::vector<std::pair<double, std::string>> cases{
        {0, "ahora"},         {0.99, "ahora"},         {-0.99, "ahora"},     {1, "en 1 s"},
        {-1, "hace 1 s"},     {-30, "hace 30 s"},      {-59.9, "hace 59 s"}, {-60, "hace 1 min"},
        {-119, "hace 1 min"}, {300, "en 5 min"},       {-3600, "hace 1 h"},  {-86399, "hace 23 h"},
        {-86400, "hace 1 d"}, {-3 * 86400, "hace 3 d"}};
    for (const auto &[d, text] : cases)
        EXPECT_EQ(SyncModel::relative(now + d, now), text) << d;
}

TEST(SyncTexts, TimingLineByState)
{
    const core::Instant now = core::Instant::fromUnixSeconds(1'700'000'000);
    auto at = [&](OutboxState state, double next, double updated) {
        auto i = item(state, now - 7200);
        i.nextAttempt = now + next;
        i.updatedAt = now + updated;
        return SyncModel::timingLine(i, now);
    };
    EXPECT_EQ(at(OutboxState::pending, 240, 0), "Próximo intento en 4 min");
    EXPECT_EQ(at(OutboxState::pending, 1.5, 0), "Próximo intento en 1 s");
    EXPECT_EQ(at(OutboxState::pending, 1, 0), "Próximo intento: ahora");
    EXPECT_EQ(at(OutboxState::pending, -600, 0), "Próximo intento: ahora");
    EXPECT_EQ(at(OutboxState::inFlight, 0, 0), "Enviando…");
    EXPECT_EQ(at(OutboxState::blocked, 0, 0), "En espera de la cuenta");
    EXPECT_EQ(at(OutboxState::done, 0, -7200), "Enviado hace 2 h");
    EXPECT_EQ(at(OutboxState::failed, 0, 0), "Requiere una acción");
}

TEST(SyncTexts, ResourceLabels)
{
    std::vector<std::string> labels;
    for (const auto name : sync::PullWorker::resources)
        labels.push_back(SyncModel::resourceLabel(name));
    EXPECT_EQ(labels, (std::vector<std::string>{"Cuenta", "Perfil", "Zonas", "Umbrales", "Sesiones", "Programas",
                                                "Calendario", "Protocolos", "Perfil metabólico",
                                                "Historial de revavez"}));
    EXPECT_EQ(SyncModel::resourceLabel("otra.cosa"), "otra.cosa");
}

TEST(SyncTexts, ProblemWording)
{
    EXPECT_EQ(AppModel::syncText(api::Problem(0, "x", std::string("y"))), "sin conexión.");
    EXPECT_EQ(AppModel::syncText(api::Problem(401, "x")), "la sesión caducó; vuelve a iniciar sesión.");
    EXPECT_EQ(AppModel::syncText(api::Problem(402, "x")), "cuenta bloqueada por facturación.");
    EXPECT_EQ(AppModel::syncText(api::Problem(403, "x")), "cuenta suspendida.");
    EXPECT_EQ(AppModel::syncText(api::Problem(500, "Error", std::string("Base caída"))), "Base caída");
    EXPECT_EQ(AppModel::syncText(api::Problem(500, "Error")), "Error");
}

TEST(SyncTexts, FitFileOfAnUpload)
{
    const core::Instant t;
    const std::string payload = R"({"rideId":"6F1C9A52-0D4E-4B8A-9A51-3E2F7C1B0D11","fitPath":"/d/r/a.fit"})";
    EXPECT_EQ(AppModel::fitURL(item(OutboxState::done, t, payload)), std::filesystem::path("/d/r/a.fit"));
    EXPECT_EQ(AppModel::fitURL(item(OutboxState::done, t, "{\"fitPath\":1}")), std::nullopt);
    EXPECT_EQ(AppModel::fitURL(item(OutboxState::done, t, payload, store::OutboxKind::createPlanned)), std::nullopt);
}

// A signed-in athlete whose platform answers every pull step.
class Syncing : public AppFixture {
protected:
    Syncing()
    {
        signedInBefore();
        server.route("GET", "/api/v1/me", Reply::json(200, R"({"athlete_id":"u-1","role":"athlete"})"));
        server.route("GET", "/api/v1/profile", ok(api::ProfileOut{}));
        server.route("GET", "/api/v1/profile/zones", ok(api::ProfileZonesOut{}));
        server.route("GET", "/api/v1/thresholds", ok(api::ThresholdsOut{}));
        server.route("GET", "/api/v1/trainer/sessions", ok(api::TrainerSessionsOut{}));
        server.route("GET", "/api/v1/calibration/protocols", ok(api::CalibProtocolsOut{}));
        server.route("GET", "/api/v1/metabolic", ok(api::MetabolicOut{}));
        server.route("GET", "/api/v1/planning/calendar", ok(api::PlanCalendar{}));
        server.route("GET", "/api/v1/trainer/rides", ok(api::TrainerRidesOut{}));
        server.route("GET", "/api/v1/trainer/program", ok(core::TrainerProgram{}));
    }

    template <class T>
    static Reply ok(const T &value)
    {
        return Reply::json(200, QByteArray::fromStdString(core::json::encodeText(value)));
    }

    BannerLine sync() { return runtime::syncWait(model->syncNow()); }

    // An outbox pass on its way, whose request the platform holds: once the
    // request ends, the pass writes its item back.
    std::weak_ptr<sync::OutboxWorker> passOnItsWay()
    {
        server.route("DELETE", "/api/v1/planning/sessions/s-1", Reply::held());
        AppModel &app = started();
        runtime::syncWait(app.outbox()->enqueue(
            item(OutboxState::pending, clock->wall(), R"({"id":"s-1"})", store::OutboxKind::deletePlanned)));
        runtime::detach(app.outboxWorker()->kick(), "kick");
        taldo::test::pumpUntil([&] { return server.heldCount() >= 1; });
        return app.outboxWorker();
    }

    // Another connection to the athlete's database, holding its write lock.
    static SQLite::Database writeLocked()
    {
        SQLite::Database other(store::Paths::database("u-1").string(), SQLite::OPEN_READWRITE,
                               taldo::test::hangGuardMs);
        other.exec("BEGIN IMMEDIATE");
        return other;
    }
};

TEST_F(Syncing, CycleLines)
{
    AppModel &app = started();
    EXPECT_EQ(sync(), (BannerLine{"Sincronizado: 0 sesiones, 0 envíos.", ChipTone::good}));

    server.route("GET", "/api/v1/planning/calendar", Reply::json(500, R"({"title":"Calendario caído"})"));
    const BannerLine one = sync();
    EXPECT_TRUE(one.text.starts_with("Sincronizado con 1 error (0 sesiones, 0 envíos): ")) << one.text;
    EXPECT_EQ(one.tone, ChipTone::warn);
    server.route("GET", "/api/v1/trainer/rides", Reply::json(500, R"({"title":"Historial caído"})"));
    EXPECT_TRUE(sync().text.starts_with("Sincronizado con 2 errores (0 sesiones, 0 envíos): ")) << one.text;

    server.route("GET", "/api/v1/me", Reply::json(403, R"({"title":"Forbidden"})"));
    EXPECT_EQ(sync(), (BannerLine{"No se pudo leer la cuenta: cuenta suspendida.", ChipTone::bad}));
    EXPECT_EQ(app.authState(), sync::AuthState(sync::Locked{403}));

    network->send(false);
    clock->advance(0s);
    EXPECT_EQ(sync(), (BannerLine{"Sin conexión: la app sigue funcionando en local", ChipTone::warn}));
}

// A sync cycle still waiting on the platform when the model goes is stopped
// and ends before the model does: resumed later, it would store its answers
// through the freed auth session and database.
TEST_F(Syncing, ACycleInFlightEndsBeforeTheModel)
{
    started();
    server.route("GET", "/api/v1/me", Reply::held());
    auto syncing = model->syncNow();
    // The start's own pull may be held there too: both are stopped.
    taldo::test::pumpUntil([&] { return server.heldCount() >= 1; });
    model.reset();
    EXPECT_EQ(runtime::syncWait(std::move(syncing)), BannerLine{});
    while (server.heldCount() > 0)
        server.closeHeld();
}

// The app can be closed while the outbox sends on its own (the window shut
// during an automatic pass): wherever the pass is waiting, the model stops
// it and waits for it while whole. Resumed later, the pass would ask the
// freed auth session for a token.
TEST_F(Syncing, ClosedAtAnyPointOfAnOutboxPass)
{
    server.route("DELETE", "/api/v1/planning/sessions/s-1", Reply::json(200, "{}"));
    for (int steps = 0; steps < 60; ++steps) {
        AppModel &app = started();
        runtime::syncWait(app.outbox()->enqueue(
            item(OutboxState::pending, clock->wall(), R"({"id":"s-1"})", store::OutboxKind::deletePlanned)));
        // The timer's pass, woken now rather than after its pause.
        runtime::detach(app.outboxWorker()->kick(), "kick");
        for (int i = 0; i < steps; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
        const std::weak_ptr<sync::OutboxWorker> worker = app.outboxWorker();
        model.reset();
        const auto left = worker.lock();
        EXPECT_FALSE(left && left->passRunning()) << "closed after " << steps << " steps";
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }
    EXPECT_TRUE(started().isStarted());
}

// Told to quit once more while it ends (the application's own loop has
// ended already), the model still waits for the work it stopped, as long as
// its bound allows: here an outbox pass that writes its item back once the
// database lets it, after the quit has come and just before the bound.
TEST_F(Syncing, ASecondQuitDuringTheEndDoesNotCutItShort)
{
    const std::weak_ptr<sync::OutboxWorker> worker = passOnItsWay();
    // Another connection holds the database's write lock until a turn of
    // the loop after the quit.
    SQLite::Database other = writeLocked();
    QMetaObject::invokeMethod(
        qApp,
        [this, &other] {
            QCoreApplication::exit(0);
            clock->advance(4999ms);
            QMetaObject::invokeMethod(qApp, [&other] { other.exec("COMMIT"); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    {
        const taldo::test::HangWatch watch("the model's end");
        model.reset();
    }
    const auto left = worker.lock();
    EXPECT_FALSE(left && left->passRunning());

    // The quit is spent, as the application's own loop would spend it.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QCoreApplication::exec();
    while (server.heldCount() > 0)
        server.closeHeld();
}

// A pass that stays stuck behind another connection's write lock does not
// hold the end for ever, which would leave a process without a window
// holding the data folder: once 5 s have passed on the model's clock, the
// end says what still ran and the process ends, without the destructors
// the pass would resume into. (Checked in a child process of the test.)
TEST_F(Syncing, TheEndGivesUpOnAPassStuckBehindALock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto endWhileStuck = [this] {
        passOnItsWay();
        SQLite::Database other = writeLocked();
        QMetaObject::invokeMethod(qApp, [this] { clock->advance(5s); }, Qt::QueuedConnection);
        const taldo::test::HangWatch watch("the model's end");
        model.reset();
    };
    EXPECT_EXIT(endWhileStuck(), testing::ExitedWithCode(1),
                "the end waited 5 s for the work it stopped; ending without: the outbox pass");
}

TEST_F(Syncing, NoPartitionNoCycle)
{
    make();
    EXPECT_EQ(sync(), (BannerLine{"La base de datos local no está abierta.", ChipTone::bad}));
}

// The refresh runs at once, then 5 s after each refresh; one model keeps
// its message across refreshes and a second cycle waits for the first.
TEST_F(Syncing, RefreshEveryFiveSeconds)
{
    taldo::test::LogCapture log;
    AppModel &app = started();
    // The start's pull stamps each resource it reads: it ends before a stamp
    // is spoilt below, or it could write a good one over it.
    taldo::test::pumpUntil([&] { return log.contains("pull done: "); });
    SyncModel sync(clock->wall());
    std::stop_source stop;
    auto running = sync.run(app, stop.get_token());
    taldo::test::pumpUntil([&] { return sync.snapshot().has_value(); });
    ASSERT_TRUE(sync.snapshot());
    EXPECT_TRUE(sync.active().empty());

    const auto blocked = item(OutboxState::blocked, clock->wall() - 60);
    runtime::syncWait(app.outbox()->enqueue(blocked));
    runtime::syncWait(app.outbox()->enqueue(item(OutboxState::done, clock->wall() - 30)));
    clock->advance(4900ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sync.active().empty());
    clock->advance(100ms);
    taldo::test::pumpUntil([&] { return !sync.active().empty(); });
    EXPECT_EQ(sync.active().size(), 1u);
    EXPECT_EQ(sync.done().size(), 1u);
    EXPECT_TRUE(sync.hasBlocked());
    EXPECT_EQ(sync.now(), clock->wall());

    // A stamp that does not read fails the status: the last snapshot stays.
    // The refresh that gave it sleeps its 5 s before the next.
    runtime::syncWait(app.settings()->set("lastPull.me", std::string("ayer")));
    clock->advance(5s);
    taldo::test::pumpUntil([&] { return sync.message().has_value(); });
    EXPECT_EQ(sync.message(), (BannerLine{"No se pudo leer la cola de envíos.", ChipTone::bad}));
    EXPECT_EQ(sync.active().size(), 1u);

    stop.request_stop();
    clock->advance(0s);
    runtime::syncWait(std::move(running));
}

TEST_F(Syncing, RetryMarksTheItemBusyUntilItsPassEnds)
{
    AppModel &app = started();
    SyncModel sync(clock->wall());
    const auto done = item(OutboxState::done, clock->wall() - 60);
    runtime::syncWait(app.outbox()->enqueue(done));
    bool sawBusy = false;
    QObject::connect(&sync, &SyncModel::changed, [&] { sawBusy = sawBusy || sync.busy().contains(done.id); });
    runtime::syncWait(sync.retry(done, app));
    EXPECT_TRUE(sawBusy);
    EXPECT_TRUE(sync.busy().empty());
    ASSERT_TRUE(sync.snapshot());
    EXPECT_EQ(sync.done().size(), 1u) << "a done item is left as it was";

    auto first = sync.syncNow(app);
    EXPECT_TRUE(sync.syncing());
    sync.setMessage(BannerLine{"de una fila", ChipTone::good});
    runtime::syncWait(sync.syncNow(app));
    EXPECT_EQ(sync.message(), (BannerLine{"de una fila", ChipTone::good}));
    runtime::syncWait(std::move(first));
    EXPECT_FALSE(sync.syncing());
    EXPECT_EQ(sync.message(), (BannerLine{"Sincronizado: 0 sesiones, 0 envíos.", ChipTone::good}));
}

} // namespace
} // namespace taldo::app::test
