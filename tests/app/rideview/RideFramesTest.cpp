#include "RideScreenFixture.h"
#include "app/screens/workout/WorkoutViewState.h"
#include "session/TimerFrameClock.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using namespace std::chrono_literals;

namespace {

// The ride route paced by its own window, as in the application, with no
// device in reach: until the athlete acts, nothing the cockpit shows moves.
class RideFrames : public taldo::app::test::RideScreenFixture {
protected:
    WorkoutViewState &attached()
    {
        simulateVariable.reset();
        AppEnvironment e = env();
        e.beeper = beeper;
        session = std::make_unique<SessionModel>(e);
        rideHost = session.get();
        AppModel &app = started();
        WorkoutViewState &view = show(app);
        session->useWindow(&page->view());
        QObject::connect(&page->view(), &QQuickWindow::frameSwapped, [this] { ++frames; });
        riding(app, view);
        return view;
    }

    // Virtual time one refresh of the test's screen (60 Hz) at a time; a frame the window asks
    // for is drawn in the same pass of the event loop (the test's platform
    // answers a window's request at once).
    void refreshes(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock->advance(session::TimerFrameClock::sixtyHertz);
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
        }
    }

    int frames = 0;
};

} // namespace

TEST_F(RideFrames, ASteadyRideAsksForNoFrameAndANewSnapshotForOne)
{
    WorkoutViewState &view = attached();
    ASSERT_EQ(view.content(), WorkoutViewState::Content::cockpit);
    refreshes(60);
    ASSERT_GT(frames, 0) << "the cockpit was drawn";

    // Five seconds: the session publishes every second, and nothing shown changes.
    const std::uint64_t version = shown().version;
    frames = 0;
    refreshes(300);
    EXPECT_GT(shown().version, version) << "snapshots kept coming";
    EXPECT_EQ(frames, 0) << "a steady ride draws nothing";

    // The athlete raises the intensity: one snapshot, one frame.
    session->bumpIntensity(+1);
    refreshes(30);
    EXPECT_EQ(shown().player.intensityPct, 105);
    EXPECT_EQ(frames, 1);
}
