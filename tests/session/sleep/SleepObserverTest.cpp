/*
 * Drives the observer with a scripted ride and a fake logind, so that each step around a sleep can
 * be held still and looked at. The ride's two hooks write to a trace, and the first one blocks
 * until the test completes a gate. Tests send the sleep and wake signals, then compare the trace
 * with the inhibitors logind still lists. Signals and replies arrive asynchronously, so tests wait
 * for a condition before they check an order.
 */
#include "session/SleepObserver.h"

#include "runtime/Completion.h"
#include "runtime/Executor.h"

#include "FakeLogind.h"
#include "store/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taldo::session {
namespace {

using namespace session::testing;
using Inhibitors = std::vector<FakeLogind::Inhibitor>;

const FakeLogind::Inhibitor ours{"sleep", "TALDO Trainer", "Guardar el recorrido antes de suspender", "delay"};

// A ride whose pause before sleep takes as long as the test wants.
struct TracedRide {
    std::vector<std::string> trace;
    runtime::Completion<> synced;

    SleepObserver::Ride ride()
    {
        // Both hooks capture this, so the TracedRide must outlive the observer and any hook still
        // running.
        return {[this]() -> QCoro::Task<> {
                    trace.push_back("willSleep");
                    co_await synced.wait();
                    trace.push_back("synced");
                },
                [this]() -> QCoro::Task<> {
                    trace.push_back("wake");
                    co_return;
                }};
    }
};

// An observer over the fake logind, and what it made the ride do.
struct Fixture {
    FakeLogind logind;
    SleepSignals sleepSignals{logind.bus()};
    TracedRide ride;
    // Declared last because it uses the ride and the bus above it, which must exist first.
    std::unique_ptr<SleepObserver> observer = std::make_unique<SleepObserver>(ride.ride(), logind.bus());

    // The gate is opened first so that a sleep hook still waiting on it can finish. The pending
    // work must then run here, while the ride that the hooks write to still exists.
    ~Fixture()
    {
        ride.synced.complete();
        observer.reset();
        runtime::runPending(); // its sleep and wake queue ends
    }
    // Waits for the observer's own view first, then asks logind for exactly one inhibitor with the
    // expected four fields, so a leftover or a duplicate fails too.
    bool inhibited() { return waitFor([&] { return observer->holdsInhibitor(); }) && logind.inhibitors() == Inhibitors{ours}; }
};

TEST(SleepObserver, HoldsADelayInhibitorWhileItExists)
{
    Fixture f;
    EXPECT_TRUE(f.inhibited());
    f.observer.reset();
    runtime::runPending();
    EXPECT_TRUE(waitFor([&] { return f.logind.inhibitors().empty(); }));
}

TEST(SleepObserver, LetsTheSystemSleepOnlyOnceTheRideIsSafe)
{
    Fixture f;
    ASSERT_TRUE(f.inhibited());
    f.logind.emitPrepareForSleep(true);
    // The wake is sent while the sleep hook is still blocked, which shows the two are queued and
    // not run side by side.
    f.logind.emitPrepareForSleep(false);
    ASSERT_TRUE(f.sleepSignals.waitForCount(2));
    // The journal is not synced yet: the system still waits for us, and the wake waits behind the sleep.
    EXPECT_EQ(f.ride.trace, std::vector<std::string>{"willSleep"});
    EXPECT_EQ(f.logind.inhibitors(), Inhibitors{ours});

    f.ride.synced.complete();
    ASSERT_TRUE(waitFor([&] { return f.ride.trace.size() == 3; }));
    EXPECT_EQ(f.ride.trace, (std::vector<std::string>{"willSleep", "synced", "wake"}));
    EXPECT_TRUE(f.inhibited());
}

TEST(SleepObserver, ReleasesTheInhibitorBeforeTheWake)
{
    Fixture f;
    // Opened ahead of the sleep, so the hook runs straight through and the trace reaches two
    // entries without further help.
    f.ride.synced.complete();
    ASSERT_TRUE(f.inhibited());
    f.logind.emitPrepareForSleep(true);
    ASSERT_TRUE(waitFor([&] { return f.ride.trace.size() == 2 && !f.observer->holdsInhibitor(); }));
    EXPECT_TRUE(waitFor([&] { return f.logind.inhibitors().empty(); }));
    f.logind.emitPrepareForSleep(false);
    EXPECT_TRUE(f.inhibited());
    EXPECT_EQ(f.ride.trace.back(), "wake");
}

TEST(SleepObserver, WithoutLogindItLogsOnceAndTheRideGoesOn)
{
    store::testing::LogCapture log("session");
    PrivateBus bus; // no logind on it
    TracedRide ride;
    {
        SleepObserver observer(ride.ride(), bus.bus());
        ASSERT_TRUE(waitFor([&] { return !log.lines().empty(); }));
        EXPECT_FALSE(observer.holdsInhibitor());
        // This connection name was not registered, so there is no bus at all. The second line is
        // expected at once, without waiting for a reply.
        SleepObserver offline(ride.ride(), QDBusConnection(QStringLiteral("no such connection")));
        EXPECT_EQ(log.lines().size(), 2u); // one line per observer
    }
    runtime::runPending();
    EXPECT_TRUE(ride.trace.empty());
}

} // namespace
} // namespace taldo::session
