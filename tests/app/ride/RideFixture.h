#pragma once

// The app model over simulated devices hosting real ride sessions: the ride
// host made with the fixture's clock and a beeper that records its tones.

#include "app/models/AppFixture.h"
#include "app/session/SessionModel.h"
#include "ble/DeviceManager.h"
#include "core/fit/FitSdk.h"
#include "core/structure/Thresholds.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"
#include "runtime/Executor.h"
#include "support/HangGuard.h"

#include <QDeadlineTimer>

namespace taldo::app::test {

using namespace std::chrono_literals;

class RecordingBeeper final : public Beeper {
public:
    void play(Tone tone) override { tones.push_back(tone); }
    void stop() override { ++stops; }
    std::vector<Tone> tones;
    int stops = 0;
};

inline core::TrainerProgram compiled(const std::string &text, const std::string &title = "Prueba",
                                     const std::string &on = "2024-01-01")
{
    return core::TimelineCompiler::compile(core::WorkoutText::parse(text), core::Thresholds{.ftp_w = 250},
                                           core::LiveRules{}, title, "library", on);
}

// A launch of `program` with nothing else set.
inline WorkoutLaunch launchOf(core::TrainerProgram program)
{
    WorkoutLaunch launch;
    launch.program = std::move(program);
    return launch;
}

class RideFixture : public AppFixture {
protected:
    RideFixture() { simulateVariable = "1"; }
    // The last ride let go still writes through the partition's database:
    // it winds down before the model closes it.
    ~RideFixture() override
    {
        if (session) {
            session->detach();
            runtime::syncWait(session->windDown());
        }
        model.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
        session.reset();
    }

    // Started as guest in simulation mode, the trainer connected.
    AppModel &ready()
    {
        AppEnvironment e = env();
        e.beeper = beeper;
        session = std::make_unique<SessionModel>(e);
        rideHost = session.get();
        AppModel &app = started();
        settle([&] { return app.devices()->status(ble::SensorSlot::trainer) == ble::DeviceStatus::connected; });
        return app;
    }

    // Moves virtual time in small steps, each time waiting for what the
    // storage and device threads answer, until `done` holds (the hang guard
    // only keeps a broken test from hanging: a fixed number of steps failed
    // correct tests on a busy machine).
    void settle(const std::function<bool()> &done)
    {
        const QDeadlineTimer safety(taldo::test::hangGuard);
        while (!done() && !safety.hasExpired()) {
            clock->advance(100ms);
            runtime::runPending();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        EXPECT_TRUE(done());
    }

    void launch(AppModel &app, const std::string &workout)
    {
        runtime::syncWait(app.startWorkout(launchOf(compiled(workout))));
    }

    // The FIT SDK's reading of the file at `path`: integrity checked, no
    // errors; gives its record messages.
    static nlohmann::json verifiedRecords(const std::string &path)
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path;
            return {};
        }
        const QByteArray bytes = file.readAll();
        const auto fit = core::testing::sdkRead(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        if (fit.is_null())
            return {};
        EXPECT_TRUE(fit["integrity"]);
        EXPECT_EQ(fit["errors"], nlohmann::json::array());
        return fit["messages"]["recordMesgs"];
    }

    std::shared_ptr<RecordingBeeper> beeper = std::make_shared<RecordingBeeper>();
    std::unique_ptr<SessionModel> session;
};

} // namespace taldo::app::test
