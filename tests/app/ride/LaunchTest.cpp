#include "RideFixture.h"

#include "api/models/ProfileOut.h"
#include "core/program/RoadResolver.h"
#include "core/support/RecordCoding.h"
#include "session/SessionCore.h"
#include "store/Paths.h"
#include "store/Recovery.h"
#include "store/SettingsRepository.h"

namespace taldo::app::test {
namespace {

class Launch : public RideFixture {
protected:
    // The text the launch refused with, none when a ride was attached.
    std::optional<std::string> refusal(AppModel &app, WorkoutLaunch launch)
    {
        runtime::syncWait(app.startWorkout(std::move(launch)));
        EXPECT_FALSE(session->isStarting());
        if (session->hasCore()) {
            runtime::syncWait(app.discardActive());
            return std::nullopt;
        }
        return session->errorText();
    }
    void setting(AppModel &app, const std::string &key, const std::string &json)
    {
        runtime::syncWait(app.settings()->set(key, core::json::parse(json)));
    }
};

TEST_F(Launch, RefusalsInOrder)
{
    AppModel &app = ready();
    WorkoutLaunch ok = launchOf(compiled("60s 150w"));
    WorkoutLaunch missing = ok;
    missing.program.missing = "FTP";

    freeBytes = std::uintmax_t(49'000'000);
    EXPECT_EQ(refusal(app, ok), "No hay espacio en disco para grabar la sesión (49 MB).");
    EXPECT_EQ(refusal(app, missing), "No hay espacio en disco para grabar la sesión (49 MB).") << "space first";
    freeBytes = std::uintmax_t(50'000'000);
    EXPECT_EQ(refusal(app, missing), "Falta el umbral «FTP»: configúralo en TALDO para entrenar esta sesión.");
    EXPECT_EQ(refusal(app, ok), std::nullopt) << "50 MB is enough";
    freeBytes = std::nullopt;
    EXPECT_EQ(refusal(app, ok), std::nullopt) << "an unknown free space lets the ride start";
}

// An unfinished ride blocks a new one, before the disk check; it is offered
// for recovery, and resumed it rides its stored program.
TEST_F(Launch, UnfinishedRideIsResumedNotReplaced)
{
    AppModel &app = ready();
    launch(app, "60s 150w\n60s 200w");
    ASSERT_TRUE(session->hasCore());
    session->start();
    settle([&] { return session->history().size() >= 5; });
    const core::Uuid rideId = session->core()->rideId();
    const core::TrainerProgram ridden = *session->program();
    EXPECT_EQ(runtime::syncWait(app.recoverableRide()), std::nullopt) << "a ride that runs is not offered";
    session->detach(); // as after a crash: the ride is left unfinished
    runtime::syncWait(session->windDown());

    freeBytes = std::uintmax_t(1'000'000);
    EXPECT_EQ(refusal(app, launchOf(compiled("30s 100w"))),
              "Hay una sesión sin terminar: reanúdala o finalízala antes de empezar otra.");
    auto recovered = runtime::syncWait(app.recoverableRide());
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->record.id, rideId);
    runtime::syncWait(app.resumeRecovered(*recovered));
    ASSERT_TRUE(session->hasCore()) << session->errorText().value_or("");
    EXPECT_EQ(session->core()->rideId(), rideId);
    EXPECT_EQ(*session->program(), ridden);
}

// The chart of a resumed ride goes on from the seconds it had recorded, as
// if it had not been interrupted; the recording keeps no target.
TEST_F(Launch, ResumedRideChartGoesOnFromItsRecordedSeconds)
{
    AppModel &app = ready();
    launch(app, "60s 150w\n60s 200w");
    session->start();
    settle([&] { return session->history().size() >= 8; });
    const std::vector<ChartPoint> shown = session->history();
    session->detach();
    runtime::syncWait(session->windDown());

    auto recovered = runtime::syncWait(app.recoverableRide());
    ASSERT_TRUE(recovered);
    const auto seconds = static_cast<std::int64_t>(recovered->samples.size());
    ASSERT_GE(seconds, static_cast<std::int64_t>(shown.size()));
    runtime::syncWait(app.resumeRecovered(*recovered));
    ASSERT_TRUE(session->hasCore()) << session->errorText().value_or("");
    const auto &history = session->history();
    ASSERT_EQ(history.size(), static_cast<std::size_t>(seconds));
    for (std::size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].t, static_cast<std::int64_t>(i) + 1);
        EXPECT_EQ(history[i].power, recovered->samples[i].power_w);
        EXPECT_EQ(history[i].hr, recovered->samples[i].hr_bpm);
        EXPECT_EQ(history[i].target, std::nullopt);
    }
    for (const ChartPoint &p : shown) {
        EXPECT_EQ(history.at(static_cast<std::size_t>(p.t - 1)).power, p.power) << "second " << p.t;
        EXPECT_EQ(history.at(static_cast<std::size_t>(p.t - 1)).hr, p.hr) << "second " << p.t;
    }

    session->toggle();
    settle([&] { return session->history().size() >= static_cast<std::size_t>(seconds) + 3; });
    EXPECT_EQ(session->history()[static_cast<std::size_t>(seconds)].t, seconds + 1) << "the next second follows";
    EXPECT_TRUE(session->history().back().target) << "seconds ridden now have their target";
}

TEST_F(Launch, NoPartitionNoRide)
{
    AppModel &app = ready();
    runtime::syncWait(app.signOut()); // the guest partition closes and opens again
    ASSERT_TRUE(app.db());
    // A host busy starting refuses silently, and leaves the sidebar alone.
    app.setSidebarPeek(true);
    session->setStarting(true);
    runtime::syncWait(app.startWorkout(launchOf(compiled("60s 150w"))));
    EXPECT_TRUE(app.sidebarPeek());
    EXPECT_FALSE(session->hasCore());
    EXPECT_FALSE(session->errorText());
    session->setStarting(false);
}

// The preferences reach the new session: the sound switch, the power
// source, the room temperature and the preferred sensors, where one that
// cannot serve its metric leaves the choice automatic.
TEST_F(Launch, PreferencesReachTheSession)
{
    AppModel &app = ready();
    setting(app, "ride.audio", "false");
    setting(app, "ride.powerSource", R"("meter")");
    setting(app, "ride.primaryPower", R"("heart_rate")");
    setting(app, "ride.primaryHR", R"("heart_rate_2")");
    setting(app, "ride.roomTempC", "21.5");
    launch(app, "60s 150w");
    ASSERT_TRUE(session->hasCore());
    EXPECT_FALSE(session->audioOn());
    settle([&] { return session->snapshot() && session->snapshot()->roomManual; });
    const session::Snapshot &shown = *session->snapshot();
    EXPECT_EQ(shown.roomManual, 21.5);
    EXPECT_EQ(shown.powerSource, session::PowerSource::meter);
    EXPECT_EQ(shown.primary.power, std::nullopt);
    EXPECT_EQ(shown.primary.hr, ble::SensorSlot::fromId("heart_rate_2"));
}

} // namespace
} // namespace taldo::app::test
