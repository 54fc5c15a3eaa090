/*
 * Drives the device manager through connection, drop, return, loss and replacement of sensors on a
 * simulated radio, with time moved by hand. A test assigns a device, lets it drop, then jumps with
 * at() to a second counted from the start of the test and compares the events and log lines
 * gathered by then. Reading events or lines also empties them, so the bare took(), statuses() and
 * lines() calls discard the setup and the next expectation sees only what followed. After a drop
 * or a change on the radio, runPending() must run before the result is read.
 */
#include "ManagerFixture.h"

namespace taldo::ble::managertest {
namespace {

using core::blecodec::FTMSCommand;
using core::blecodec::HiddenField;
using Strings = std::vector<std::string>;

// Gives the shared fixture its own suite name. GoogleTest builds a new one for each test, so
// clock, radio and manager start afresh.
struct SupervisionTest : ManagerFixture {};

TEST_F(SupervisionTest, AnAssignmentConnectsAndAttaches)
{
    auto device = strap();
    assign(device, SensorSlot::heart_rate);
    // Capabilities are announced before the connected status, so whoever reacts to connected can
    // already read them.
    EXPECT_EQ(took(), (Strings{"heart_rate connecting", "capabilities heart_rate", "heart_rate connected",
                               "rssi heart_rate -55"}));
    EXPECT_EQ(lines(), (Strings{"assigned heart_rate to Strap", "connected heart_rate (Strap): first"}));
    EXPECT_EQ(manager->status(SensorSlot::heart_rate), DeviceStatus::connected);
    EXPECT_EQ(manager->capabilities(SensorSlot::heart_rate)->model, "Simulated HR");
}

TEST_F(SupervisionTest, ADeviceBackWithinAMinuteIsReconnected)
{
    auto device = strap();
    assign(device, SensorSlot::heart_rate);
    at(10s);
    took();
    lines();

    // The drop happens at 10 s and the device returns 5 s later, hence silence at 14 s and the
    // connection at 15 s.
    sim->drop(device->id(), 5s);
    runtime::runPending();
    EXPECT_EQ(statuses(), (Strings{"heart_rate reconnecting"}));
    at(14s);
    EXPECT_EQ(statuses(), Strings{});
    at(15s);
    EXPECT_EQ(statuses(), (Strings{"heart_rate connected"}));
    EXPECT_EQ(lines(), (Strings{"drop heart_rate (Strap): disconnected(simulated drop)",
                                "pending connection issued for heart_rate (Strap)",
                                "connected heart_rate (Strap): 5 s since the drop"}));
    // Long after, no lost timer fires.
    at(100s);
    EXPECT_EQ(statuses(), Strings{});
}

TEST_F(SupervisionTest, ADeviceGoneForGoodIsSearchedForByNameThenLost)
{
    auto device = strap();
    assign(device, SensorSlot::heart_rate);
    at(20s);
    // No return time is given, so the device stays away until setReachable(true). The lost timer
    // counts from this drop at 20 s and fires at 80 s.
    sim->drop(device->id());
    runtime::runPending();
    statuses();
    lines();

    at(79s);
    EXPECT_EQ(statuses(), Strings{});
    at(80s);
    EXPECT_EQ(statuses(), (Strings{"heart_rate lost buscando"}));
    EXPECT_EQ(lines(), (Strings{"lost heart_rate: 60 s since the drop, searching by name"}));
    // Windows of 10 s, one every 30 s.
    struct Look {
        std::chrono::seconds time;
        bool scanning;
    };
    // The first window opens with the loss at 80 s and later ones start at 80 + 30k. The last
    // starts at 590 s (k = 17) and closes at 600 s. Both edges are probed: still scanning at 89 s,
    // no longer at 90 s.
    const Look looks[] = {{80s, true},  {89s, true},  {90s, false}, {109s, false},
                          {110s, true}, {119s, true}, {120s, false}, {590s, true}, {600s, false}};
    for (const auto &look : looks) {
        at(look.time);
        EXPECT_EQ(sim->scanning(), look.scanning) << look.time.count() << " s";
    }
    at(619s);
    EXPECT_EQ(statuses(), Strings{});
    // The search is given up 600 s after the drop (20 + 600), and the status loses its searching
    // mark.
    at(620s);
    EXPECT_EQ(statuses(), (Strings{"heart_rate lost"}));
    at(700s);
    EXPECT_FALSE(sim->scanning());
    EXPECT_EQ(statuses(), Strings{});
    // The reconnect loop still waits for the old peripheral.
    device->setReachable(true);
    // The clock stays at 700 s: the waiting connection completes as soon as the device is
    // reachable, without a timer.
    runtime::runPending();
    EXPECT_EQ(statuses(), (Strings{"heart_rate connected"}));
}

TEST_F(SupervisionTest, ASameNamedNewcomerIsAdoptedWithWhatWasLearned)
{
    const HiddenField field{9, 0.5};
    Capabilities learned;
    learned.quirks = {std::string(Capabilities::resistanceUInt8)};
    learned.hiddenCadence = field;
    auto old = trainer("Trainer", false);
    // The learned capabilities enter with the remembered device, which is how the manager has them
    // before the replacement appears.
    runtime::syncWait(manager->reconnectRemembered(
        {RememberedDevice{old->id(), "Trainer", SensorSlot::trainer, clock.wall(), learned, Transport::gatt, {}}}));
    sim->drop(old->id());
    runtime::runPending();
    // The drop was at 0 s, so the loss and the first search window both fall on 60 s.
    at(60s);
    EXPECT_EQ(statuses(), (Strings{"trainer connecting", "trainer connected", "trainer reconnecting",
                                   "trainer lost buscando"}));
    lines();

    // One second into the window of 60 to 70 s, so the newcomer is heard at once.
    at(61s);
    auto fresh = trainer("Trainer", false);
    runtime::runPending();
    EXPECT_EQ(statuses(), (Strings{"replaced trainer Trainer", "trainer connecting", "trainer connected readoptado"}));
    // The new id takes over the slot by removal and a fresh assignment, so its connection counts
    // as a first one, not as a return.
    EXPECT_EQ(lines(), (Strings{"readopted trainer as Trainer, new id " + fresh->id().toString(),
                                "removed trainer (Trainer)", "assigned trainer to Trainer",
                                "connected trainer (Trainer): first"}));
    const auto capabilities = manager->capabilities(SensorSlot::trainer);
    ASSERT_TRUE(capabilities);
    EXPECT_TRUE(capabilities->quirks.contains(std::string(Capabilities::resistanceUInt8)));
    EXPECT_EQ(capabilities->hiddenCadence, field);
    // The narrow resistance form goes out from the first command on.
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setResistance(40))),
              core::blecodec::ControlResult::success);
    EXPECT_EQ(fresh->takeReceivedCommands(),
              (std::vector<FTMSCommand>{FTMSCommand::requestControl(), FTMSCommand::start(),
                                        FTMSCommand::setTargetResistance(10, false)}));
    EXPECT_EQ(manager->connected().at(0).id, fresh->id());
    // No later window runs.
    at(200s);
    EXPECT_FALSE(sim->scanning());
    EXPECT_EQ(statuses(), Strings{});
}

TEST_F(SupervisionTest, ASearchNeverTakesTheDeviceOfAnotherSlot)
{
    // Both straps carry the same name, so a search by name alone would match the second one.
    auto first = strap();
    auto second = strap();
    assign(first, SensorSlot::heart_rate);
    assign(second, SensorSlot(SensorKind::heart_rate, 2));
    sim->drop(first->id());
    runtime::runPending();
    statuses();
    at(61s);
    EXPECT_TRUE(sim->scanning());
    // Advertised inside the first window (60 to 70 s) and again inside the second (90 to 100 s),
    // so the search has two chances to pick the wrong strap.
    sim->advertise(second->id(), std::nullopt);
    at(91s);
    sim->advertise(second->id(), std::nullopt);
    at(600s);
    EXPECT_EQ(statuses(), (Strings{"heart_rate lost buscando", "heart_rate lost"}));
    EXPECT_EQ(manager->status(SensorSlot(SensorKind::heart_rate, 2)), DeviceStatus::connected);
    EXPECT_TRUE(second->isConnected());
}

TEST_F(SupervisionTest, ANamelessDeviceIsLostWithoutASearch)
{
    auto device = add<SimulatedHeartRate>("Sensor");
    assign(device, SensorSlot::heart_rate);
    sim->drop(device->id());
    runtime::runPending();
    statuses();
    at(60s);
    // The final status comes at 60 s already, instead of after the long search that a named device
    // gets.
    EXPECT_EQ(statuses(), (Strings{"heart_rate lost"}));
    EXPECT_EQ(lines().back(), "lost heart_rate: 60 s since the drop");
    at(70s);
    EXPECT_FALSE(sim->scanning());
}

} // namespace
} // namespace taldo::ble::managertest
