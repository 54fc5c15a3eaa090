/*
 * Checks what the manager does when a device can't be reached, attaches too slowly, disappears or
 * is removed halfway. A manual clock drives the tests: at() moves to a time counted from the start
 * of the test, so the expected moments are exact. Each test compares two records, the events a
 * client sees through statuses() and the log through lines(). Both return what has come in since
 * their previous call, so an extra or missing call changes what the next comparison sees.
 */
#include "ManagerFixture.h"

namespace taldo::ble::managertest {
namespace {

using Strings = std::vector<std::string>;

struct FailureTest : ManagerFixture {};

TEST_F(FailureTest, AnUnreachableDeviceTimesOutThenIsLostAfterAMinuteOfRetries)
{
    auto device = strap();
    device->setReachable(false);
    // The assignment is started but not awaited, because it ends only after the test has moved the
    // clock.
    auto assigning = Started(manager->assign(device->id(), SensorSlot::heart_rate));
    EXPECT_EQ(statuses(), (Strings{"heart_rate connecting"}));
    at(9s);
    EXPECT_FALSE(assigning.done());
    at(10s);
    EXPECT_TRUE(assigning.done());
    EXPECT_EQ(statuses(), (Strings{"heart_rate reconnecting"}));
    EXPECT_EQ(lines(), (Strings{"assigned heart_rate to Strap", "attach failed heart_rate: timeout, first attempt",
                                "pending connection issued for heart_rate (Strap)"}));
    // The first attempt ends at 10 s and the minute of retries is counted from there, so the slot
    // is lost at 70 s, not at 60 s. One second earlier nothing has been reported yet.
    at(69s);
    EXPECT_EQ(statuses(), Strings{});
    at(70s);
    EXPECT_EQ(statuses(), (Strings{"heart_rate lost"}));
    // The device has not been connected so far, so there is no drop to measure from and the log
    // says 0 s.
    EXPECT_EQ(lines(), (Strings{"lost heart_rate: 0 s since the drop"}));
    // Never connected: nothing to search for by name, but the retries go on.
    at(75s);
    EXPECT_FALSE(sim->scanning());
    // Being lost is only a status: the connection is still pending, so the device connects without
    // a new assignment.
    device->setReachable(true);
    runtime::runPending();
    EXPECT_EQ(statuses(), (Strings{"heart_rate connected"}));
    EXPECT_EQ(lines(), (Strings{"connected heart_rate (Strap): first"}));
}

TEST_F(FailureTest, AnAttachSlowerThanItsBoundIsRetried)
{
    auto device = strap();
    assign(device, SensorSlot::heart_rate);
    device->setAttachDelay(20s);
    // The device is away until 5 s, then its attach would need 20 s. A retry is allowed 15 s, so
    // it is given up at 5 + 15 = 20 s.
    sim->drop(device->id(), 5s);
    runtime::runPending();
    // Called only to throw away the events so far; the comparison at the end wants the later ones
    // alone.
    statuses();
    EXPECT_EQ(lines().back(), "pending connection issued for heart_rate (Strap)");
    at(19s);
    EXPECT_EQ(lines(), Strings{});
    at(20s);
    EXPECT_EQ(lines(), (Strings{"attach failed heart_rate: timeout, 20 s since the drop"}));
    EXPECT_FALSE(device->isConnected());
    device->setAttachDelay(std::nullopt);
    // The next attempt follows one second after the failure, and without the delay it connects at
    // once. The log still counts from the drop at 0 s.
    at(21s);
    EXPECT_EQ(lines(), (Strings{"pending connection issued for heart_rate (Strap)",
                                "connected heart_rate (Strap): 21 s since the drop"}));
    EXPECT_EQ(statuses(), (Strings{"heart_rate connected"}));
}

TEST_F(FailureTest, AFirstAttemptSlowerThanItsBoundFailsAtTenSeconds)
{
    auto device = strap();
    device->setAttachDelay(12s);
    auto assigning = Started(manager->assign(device->id(), SensorSlot::heart_rate));
    at(10s);
    EXPECT_TRUE(assigning.done());
    EXPECT_EQ(statuses(), (Strings{"heart_rate connecting", "heart_rate reconnecting"}));
    EXPECT_EQ(lines().at(1), "attach failed heart_rate: timeout, first attempt");
    // The retry that follows is bounded by 15 s.
    at(22s);
    EXPECT_EQ(statuses(), (Strings{"heart_rate connected"}));
}

TEST_F(FailureTest, TheRadioGoingOffIsADropAndItsReturnAReconnection)
{
    auto device = strap();
    assign(device, SensorSlot::heart_rate);
    statuses();
    lines();
    // Switching the radio off counts as a drop: the slot keeps its device and a connection is
    // requested straight away, to be completed when the radio returns.
    sim->setPoweredOn(false);
    runtime::runPending();
    EXPECT_EQ(statuses(), (Strings{"heart_rate reconnecting"}));
    EXPECT_EQ(lines(), (Strings{"drop heart_rate (Strap): unavailable(poweredOff)",
                                "pending connection issued for heart_rate (Strap)"}));
    at(30s);
    sim->setPoweredOn(true);
    runtime::runPending();
    EXPECT_EQ(statuses(), (Strings{"heart_rate connected"}));
    EXPECT_EQ(lines(), (Strings{"connected heart_rate (Strap): 30 s since the drop"}));
}

TEST_F(FailureTest, APeripheralTheRadioCannotGiveIsLostAtOnce)
{
    // Unknown with the radio on, and with the radio off.
    runtime::syncWait(manager->assign(core::Uuid::random(), SensorSlot::power));
    sim->setPoweredOn(false);
    auto device = strap();
    // The device is now known only through retrieval, which yields nothing while the radio is off.
    central->retrieveOnly.insert(device->id());
    runtime::syncWait(manager->assign(device->id(), SensorSlot::heart_rate));
    EXPECT_EQ(statuses(), (Strings{"power lost unknown peripheral", "heart_rate lost unknown peripheral"}));
    // A failed lookup leaves the slot empty and logs nothing, so a later success needs a new
    // assign().
    EXPECT_TRUE(manager->assigned().empty());
    EXPECT_EQ(lines(), Strings{});
    // Once the radio is on, a peripheral only the platform knows is retrieved.
    sim->setPoweredOn(true);
    runtime::syncWait(manager->assign(device->id(), SensorSlot::heart_rate));
    EXPECT_EQ(manager->status(SensorSlot::heart_rate), DeviceStatus::connected);
}

TEST_F(FailureTest, FailingConnectsAreLoggedAtMostEveryThirtySeconds)
{
    auto device = strap();
    central->link(device->id())->failConnects = true;
    auto assigning = Started(manager->assign(device->id(), SensorSlot::heart_rate));
    // A refused connect ends the first attempt immediately, without waiting for the ten-second
    // bound.
    EXPECT_TRUE(assigning.done());
    at(70s);
    // Over 70 s the retries fail far more often than the log tells. After the first attempt only
    // three failures are written, and the last comes after the slot is lost at 60 s.
    EXPECT_EQ(lines(), (Strings{"assigned heart_rate to Strap", "attach failed heart_rate: unreachable, first attempt",
                                "pending connection issued for heart_rate (Strap)",
                                "connect failed heart_rate: unreachable, 0 s since the drop",
                                "pending connection issued for heart_rate (Strap)",
                                "connect failed heart_rate: unreachable, 0 s since the drop",
                                "pending connection issued for heart_rate (Strap)", "lost heart_rate: 0 s since the drop",
                                "connect failed heart_rate: unreachable, 0 s since the drop",
                                "pending connection issued for heart_rate (Strap)"}));
    EXPECT_EQ(statuses(), (Strings{"heart_rate connecting", "heart_rate reconnecting", "heart_rate lost"}));
    central->link(device->id())->failConnects = false;
    // One second is enough for the next retry, so the retries kept their pace while the log was
    // silent.
    at(71s);
    EXPECT_EQ(statuses(), (Strings{"heart_rate connected"}));
}

TEST_F(FailureTest, ARemovalWhileAConnectIsPendingEndsInSilence)
{
    auto first = strap();
    first->setReachable(false);
    auto assigning = Started(manager->assign(first->id(), SensorSlot::heart_rate));
    at(3s);
    // Removal has to end the first attempt itself: the assignment is done at 3 s, not at its bound
    // of 10 s.
    runtime::syncWait(manager->remove(SensorSlot::heart_rate));
    EXPECT_TRUE(assigning.done());

    // Now in the reconnect loop.
    auto second = strap("Other");
    second->setReachable(false);
    auto again = Started(manager->assign(second->id(), SensorSlot(SensorKind::heart_rate, 2)));
    // The second assignment began at 3 s, so its first attempt failed at 13 s and a retry is
    // pending now.
    at(20s);
    EXPECT_TRUE(again.done());
    statuses();
    runtime::syncWait(manager->remove(SensorSlot(SensorKind::heart_rate, 2)));

    EXPECT_EQ(statuses(), (Strings{"unassigned heart_rate_2"}));
    EXPECT_EQ(lines(), (Strings{"assigned heart_rate to Strap", "removed heart_rate (Strap)",
                                "assigned heart_rate_2 to Other", "attach failed heart_rate_2: timeout, first attempt",
                                "pending connection issued for heart_rate_2 (Other)", "removed heart_rate_2 (Other)"}));
    // Both devices could connect from here on. An attempt that outlived its removal would show up
    // as an event, a log line or a connection.
    first->setReachable(true);
    second->setReachable(true);
    at(200s);
    EXPECT_EQ(took(), Strings{});
    EXPECT_EQ(lines(), Strings{});
    EXPECT_FALSE(first->isConnected());
    EXPECT_FALSE(second->isConnected());
    // No timer may be left behind either, since a forgotten sleep would mean that a retry or
    // timeout is still running.
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

// The first attempt, stale now, must not take the new connection down with it.
TEST_F(FailureTest, AnAssignmentAgainDuringTheFirstAttemptKeepsTheNewConnection)
{
    auto device = strap();
    device->setAttachDelay(5s);
    Started first(manager->assign(device->id(), SensorSlot::heart_rate));
    at(1s);
    // This replaces an attempt with 4 s left to go. The new one needs its own 5 s and so connects
    // at 1 + 5 = 6 s.
    Started second(manager->assign(device->id(), SensorSlot::heart_rate));
    at(6s);
    EXPECT_TRUE(first.done());
    EXPECT_TRUE(second.done());
    // The log has a removal in between, but clients get no unassigned event, because the slot is
    // filled again immediately.
    EXPECT_EQ(statuses(), (Strings{"heart_rate connecting", "heart_rate connecting", "heart_rate connected"}));
    EXPECT_EQ(lines(), (Strings{"assigned heart_rate to Strap", "removed heart_rate (Strap)",
                                "assigned heart_rate to Strap", "connected heart_rate (Strap): first"}));
}

} // namespace
} // namespace taldo::ble::managertest
