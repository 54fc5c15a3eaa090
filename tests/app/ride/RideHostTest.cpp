#include "RideFixture.h"

#include "app/session/FakeScreenSaver.h"
#include "session/SessionCore.h"
#include "session/SessionError.h"
#include "store/Paths.h"

#include <QSignalSpy>

namespace taldo::app::test {
namespace {

using Tone = Beeper::Tone;

// A short workout ridden from the launch to the results: frames at most one
// per display tick, the countdown and its tones, the commands, the finish
// with a verified FIT file, nothing queued for a guest and the display let go.
TEST_F(RideFixture, ASimulatedRideHostedEndToEnd)
{
    FakeScreenSaver saver;
    sessionBus = saver.bus();
    AppModel &app = ready();
    launch(app, "20s 150w\n10s 200w");
    ASSERT_TRUE(session->hasCore()) << session->errorText().value_or("");
    EXPECT_FALSE(session->isStarting());
    EXPECT_EQ(session->fuelMissingReason(), "faltante: perfil QV-7 no descargado");
    ASSERT_TRUE(session::testing::waitFor([&] { return saver.methods() == std::vector<std::string>{"Inhibit"}; }));

    QSignalSpy frames(session.get(), &SessionModel::snapshotChanged);
    std::vector<Countdown> shown;
    QObject::connect(session.get(), &SessionModel::countdownChanged, [&] {
        if (session->countdown())
            shown.push_back(*session->countdown());
    });
    session->start();
    const auto tick = std::chrono::nanoseconds(16'666'667);
    int mostPerTick = 0;
    for (int i = 0; i < 26 * 60; ++i) {
        const auto before = frames.count();
        clock->advance(tick);
        QCoreApplication::processEvents();
        mostPerTick = std::max(mostPerTick, static_cast<int>(frames.count() - before));
    }
    EXPECT_EQ(mostPerTick, 1);
    ASSERT_TRUE(session->snapshot());
    EXPECT_TRUE(session->isRecording());
    EXPECT_GE(session->history().size(), 20u);
    EXPECT_EQ(session->history().front().t, 1);
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, Countdown::Kind::entered);
    EXPECT_EQ(shown[1], Countdown::number(3, session->program()->steps[1]));
    EXPECT_EQ(shown[3], Countdown::number(1, session->program()->steps[1]));
    EXPECT_EQ(beeper->tones, (std::vector<Tone>{Tone::countdown, Tone::countdown, Tone::countdown, Tone::step}));

    session->toggle();
    settle([&] { return session->snapshot()->rideState == store::RideState::paused; });
    session->toggle();
    settle([&] { return session->snapshot()->rideState == store::RideState::running; });

    auto finishing = app.finishActive();
    EXPECT_TRUE(session->isFinishing());
    session->toggle(); // ignored while the files are written
    runtime::syncWait(std::move(finishing));
    EXPECT_FALSE(session->hasCore());
    EXPECT_FALSE(session->isFinishing());
    EXPECT_EQ(app.route(), Route::results);
    ASSERT_TRUE(app.selectedRideId());
    const auto record = runtime::syncWait(app.rides()->get(*app.selectedRideId()));
    ASSERT_TRUE(record && record->fitPath);
    EXPECT_GE(verifiedRecords(*record->fitPath).size(), 20u);
    EXPECT_TRUE(runtime::syncWait(app.outbox()->all()).empty()) << "a guest's ride is not uploaded";
    ASSERT_TRUE(session::testing::waitFor(
        [&] { return saver.methods() == std::vector<std::string>{"Inhibit", "UnInhibit"}; }));
    EXPECT_GE(beeper->stops, 1);
}

// Signing out mid-ride must not close the ride's database under it: a free
// ride on the simulated devices finishes into the athlete's database and
// outbox, and only then does the guest partition open.
TEST_F(RideFixture, SignOutDuringARideWaitsForItsFinish)
{
    signedInBefore();
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    AppModel &app = ready();
    ASSERT_EQ(app.athleteId(), "u-1");
    const auto freeRide = runtime::syncWait(app.freeRideProgram());
    runtime::syncWait(app.startWorkout(launchOf(freeRide)));
    ASSERT_TRUE(session->hasCore()) << session->errorText().value_or("");
    const core::Uuid rideId = session->core()->rideId();
    session->start();
    settle([&] { return session->history().size() >= 10; });

    runtime::syncWait(app.signOut());
    EXPECT_EQ(app.athleteId(), "u-1") << "the ride keeps its partition";
    EXPECT_TRUE(session->hasCore());
    app.showLogin();
    EXPECT_EQ(app.athleteId(), "u-1");

    runtime::syncWait(app.finishActive());
    EXPECT_FALSE(session->hasCore());
    EXPECT_EQ(app.athleteId(), "guest");
    EXPECT_EQ(app.authState(), sync::AuthState(sync::SignedOut{}));
    EXPECT_FALSE(app.banner()) << "a sign-out asked for is no expiry";
    EXPECT_TRUE(runtime::syncWait(app.outbox()->all()).empty()) << "nothing went to the guest's outbox";

    store::Database athlete(partition("u-1") / "taldo-trainer.sqlite");
    const auto record = runtime::syncWait(store::RideRepository(athlete).get(rideId));
    ASSERT_TRUE(record && record->fitPath);
    EXPECT_GE(verifiedRecords(*record->fitPath).size(), 10u);
    const auto queued = runtime::syncWait(store::OutboxRepository(athlete).all());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, store::OutboxKind::uploadRide);
}

// As the application runs it: the devices and the ride session each on their
// own thread, time moved from this one. The ride records, finishes into a
// verified FIT file and leaves no thread behind.
TEST_F(RideFixture, ARideOnTheApplicationsOwnThreads)
{
    separateHomes = true;
    AppEnvironment e = env();
    e.beeper = beeper;
    session = std::make_unique<SessionModel>(e);
    rideHost = session.get();
    AppModel &app = started();
    ble::DeviceManager *manager = app.devices();
    // The waits due on the other threads run there once this one has moved
    // time: a call to each thread after them lets them catch up, so that no
    // tick is skipped as if the computer had stalled.
    auto step = [&] {
        clock->advance(100ms);
        std::vector<QObject *> homes{manager};
        if (session->core())
            homes.push_back(session->core().get());
        for (int round = 0; round < 2; ++round)
            for (QObject *home : homes)
                runtime::syncWait(runtime::callOn(home, [] {}));
        QCoreApplication::processEvents();
        runtime::runPending();
    };
    auto trainerConnected = [manager] {
        return runtime::syncWait(runtime::callOn(manager, [manager] {
                   return manager->status(ble::SensorSlot::trainer);
               })) == ble::DeviceStatus::connected;
    };
    for (int i = 0; i < 300 && !trainerConnected(); ++i)
        step();
    ASSERT_TRUE(trainerConnected());

    launch(app, "120s 150w");
    ASSERT_TRUE(session->hasCore()) << session->errorText().value_or("");
    session->start();
    for (int i = 0; i < 1000 && session->history().size() < 20; ++i)
        step();
    ASSERT_GE(session->history().size(), 20u);
    EXPECT_TRUE(session->isRecording());

    runtime::syncWait(app.finishActive());
    EXPECT_FALSE(session->hasCore()) << session->errorText().value_or("");
    ASSERT_TRUE(app.selectedRideId());
    const auto record = runtime::syncWait(app.rides()->get(*app.selectedRideId()));
    ASSERT_TRUE(record && record->fitPath);
    EXPECT_GE(verifiedRecords(*record->fitPath).size(), 20u);
}

TEST_F(RideFixture, FinishOrDiscardWithoutARide)
{
    ready();
    session->setErrorText("antes");
    EXPECT_THROW(runtime::syncWait(session->finish()), session::SessionError);
    EXPECT_THROW(runtime::syncWait(session->discard()), session::SessionError);
    EXPECT_EQ(session->errorText(), "antes");
    // Commands without a ride do nothing.
    session->toggle();
    session->bumpLoad(1);
    session->cycleMode();
    EXPECT_FALSE(session->hasCore());
}

TEST(SessionModelDescribe, Texts)
{
    auto text = [](auto error) { return SessionModel::describe(std::make_exception_ptr(error)); };
    EXPECT_EQ(text(session::SessionError::fitVerificationFailed("/x/R.fit")),
              "No se pudo verificar el archivo FIT: la sesión sigue en el equipo, inténtalo de nuevo.");
    EXPECT_EQ(text(session::SessionError::storage("disco lleno")), "Error de escritura: disco lleno");
    EXPECT_EQ(text(session::SessionError::notActive()), "La sesión ya terminó.");
    EXPECT_EQ(text(std::runtime_error("roto")), "No se pudo completar: roto");
}

// A discard lets the ride go, leaves nothing to recover and keeps the route.
TEST_F(RideFixture, DiscardStopsTheTrainerAndLetsTheRideGo)
{
    AppModel &app = ready();
    launch(app, "60s 150w");
    ASSERT_TRUE(session->hasCore());
    session->start();
    settle([&] { return session->history().size() >= 3; });
    runtime::syncWait(app.discardActive());
    EXPECT_FALSE(session->hasCore());
    EXPECT_TRUE(session->history().empty());
    EXPECT_FALSE(session->countdown());
    EXPECT_EQ(app.route(), Route::home) << "a discard changes no route";
    EXPECT_EQ(runtime::syncWait(app.recoverableRide()), std::nullopt);
}

} // namespace
} // namespace taldo::app::test
