/*
 * Runs the device manager over simulated peripherals in virtual time and checks polled signal
 * strength and battery levels, telemetry that nobody reads, and which trainer commands get
 * through. A test typically assigns a device, moves the clock with at() and drains the event
 * channel as texts. Draining empties the channel, so an expectation covers just the time since the
 * previous look.
 */
#include "ManagerFixture.h"

namespace taldo::ble::managertest {
namespace {

using core::blecodec::ControlResult;
using core::blecodec::FTMSCommand;
using Strings = std::vector<std::string>;

struct PollingTest : ManagerFixture {
    // The events of one kind since the last look, as texts.
    Strings only(const std::string &prefix)
    {
        Strings out;
        // took() empties the whole channel, so events of other kinds are discarded here and cannot
        // be asked for afterwards.
        for (auto &text : took())
            if (text.starts_with(prefix))
                out.push_back(std::move(text));
        return out;
    }
};

TEST_F(PollingTest, SignalStrengthAtOnceThenEveryTwoSecondsAndBatteryOnChangeOnly)
{
    auto device = strap();
    device->setBattery(80);
    assign(device, SensorSlot::heart_rate);
    // The driver reads the battery once as it attaches.
    EXPECT_EQ(took(), (Strings{"heart_rate connecting", "battery heart_rate 80", "capabilities heart_rate",
                               "heart_rate connected", "rssi heart_rate -55"}));
    EXPECT_EQ(manager->battery(SensorSlot::heart_rate), 80);
    device->setRssi(-61);
    at(1s);
    EXPECT_EQ(only("rssi"), Strings{});
    at(2s);
    EXPECT_EQ(only("rssi"), (Strings{"rssi heart_rate -61"}));
    // Polls at 4, 6, 8 and 10 s give four events. The level stays at -61 throughout, so signal
    // strength is published even when unchanged, unlike the battery.
    at(10s);
    EXPECT_EQ(only("rssi").size(), 4u);

    at(299s);
    EXPECT_EQ(only("battery"), Strings{});
    // This poll reads 80 again, equal to the stored level, so no event goes out.
    at(300s);
    EXPECT_EQ(only("battery"), Strings{});
    device->setBattery(70);
    at(600s);
    EXPECT_EQ(only("battery"), (Strings{"battery heart_rate 70"}));
    EXPECT_EQ(manager->battery(SensorSlot::heart_rate), 70);
    // A level past 100 is no level.
    device->setBattery(120);
    at(900s);
    EXPECT_EQ(only("battery"), Strings{});

    // A drop stops both pollers and forgets the level.
    sim->drop(device->id());
    runtime::runPending();
    EXPECT_EQ(manager->battery(SensorSlot::heart_rate), std::nullopt);
    at(1300s);
    EXPECT_EQ(only("rssi"), Strings{});
    EXPECT_EQ(only("battery"), Strings{});
}

TEST_F(PollingTest, WithoutIntervalsNothingIsPolled)
{
    DeviceManager::Timing timing;
    timing.rssiInterval.reset();
    timing.batteryInterval.reset();
    manager = makeManager(timing);
    // The fixture's channel came from the manager just replaced, so the new one needs its own
    // subscription before anything is assigned.
    events = manager->subscribe();
    auto device = strap();
    device->setBattery(80);
    assign(device, SensorSlot::heart_rate);
    device->setBattery(50);
    at(1000s);
    // The 80 comes from the driver's own read while attaching, which does not depend on the
    // intervals. The change to 50 is not read, and even the signal strength that otherwise follows
    // the connection is missing.
    EXPECT_EQ(took(), (Strings{"heart_rate connecting", "battery heart_rate 80", "capabilities heart_rate",
                               "heart_rate connected"}));
}

TEST_F(PollingTest, NoEventOfASlotFollowsItsRemoval)
{
    auto device = strap();
    device->setBattery(80);
    assign(device, SensorSlot::heart_rate);
    // 60 differs from the published 80, so the poll at 300 s would cause an event if its answer
    // still counted after the removal.
    device->setBattery(60);
    auto link = central->link(device->id());
    link->hold = true;
    // The signal strength poller waits for its answer before reading again, so it has one read
    // outstanding by now, not one per 2 s tick.
    at(300s);
    // The signal strength read at 2 s and the battery read at 300 s are on their way.
    EXPECT_EQ(link->heldAnswers, 2);
    took();
    runtime::syncWait(manager->remove(SensorSlot::heart_rate));
    // Both held reads get their answers only now, after the slot is gone.
    link->release();
    at(400s);
    EXPECT_EQ(took(), (Strings{"unassigned heart_rate"}));
    // A late publication of the slot finds nothing to change.
    manager->storeCapabilities(SensorSlot::heart_rate, Capabilities{});
    EXPECT_EQ(manager->capabilities(SensorSlot::heart_rate), std::nullopt);
    EXPECT_EQ(manager->battery(SensorSlot::heart_rate), std::nullopt);
    EXPECT_TRUE(manager->assigned().empty());
}

TEST_F(PollingTest, FiveThousandUnreadEventsKeepTheNewest4096)
{
    auto device = strap();
    assign(device, SensorSlot::heart_rate);
    // Subscribed after the connection events, and the clock stands still from here on, so this
    // queue receives telemetry alone.
    auto reader = manager->subscribe();
    EXPECT_EQ(manager->subscriberCount(), 3u);
    // In bursts the link passes on whole (it keeps its newest 256 packets).
    for (int i = 0; i < 5000; ++i) {
        device->emitReading(40 + i % 200);
        // Flushing after every 100 packets keeps each burst below the link's limit of 256, so
        // losses happen only in the subscriber's queue.
        if (i % 100 == 99)
            runtime::runPending();
    }
    const auto kept = simtest::drain(reader).items;
    // 5000 - 4096 = 904 events are lost from the old end, so the oldest one kept is packet 904,
    // with the value 40 + 104 = 144.
    ASSERT_EQ(kept.size(), 4096u);
    EXPECT_EQ(reader.dropped(), 904u);
    EXPECT_EQ(kept.front().as<DeviceEvent::Telemetry>()->value, 40 + 904 % 200);
    EXPECT_GE(manager->events().dropped(), 904u);
    {
        auto gone = manager->subscribe();
        EXPECT_EQ(manager->subscriberCount(), 4u);
    }
    // Destroying the channel at the end of the scope is enough to unsubscribe.
    EXPECT_EQ(manager->subscriberCount(), 3u);
}

TEST_F(PollingTest, CommandsReachOnlyAConnectedTrainerInTheTrainerSlot)
{
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setPower(250))), std::nullopt);
    runtime::syncWait(manager->setFixedGear(std::nullopt));

    auto second = trainer("Second");
    // Being connected is not enough: a trainer in the second trainer slot gets no commands.
    assign(second, SensorSlot(SensorKind::trainer, 2));
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setPower(250))), std::nullopt);
    EXPECT_TRUE(second->takeReceivedCommands().empty());

    auto device = trainer();
    assign(device, SensorSlot::trainer);
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setPower(250))), ControlResult::success);
    EXPECT_EQ(device->takeReceivedCommands(), (std::vector<FTMSCommand>{FTMSCommand::requestControl(),
                                                                       FTMSCommand::start(),
                                                                       FTMSCommand::setTargetPower(250)}));
    // A stop asked before the command is handed over sends nothing.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setPower(260), stop.get_token())), std::nullopt);

    sim->drop(device->id());
    runtime::runPending();
    EXPECT_EQ(manager->status(SensorSlot::trainer), DeviceStatus::reconnecting);
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setPower(200))), std::nullopt);
    // The earlier take emptied this list, so the check covers both the stopped 260 and the 200
    // sent while reconnecting.
    EXPECT_TRUE(device->takeReceivedCommands().empty());
}

TEST_F(PollingTest, ARefusedWideResistanceLeavesTheQuirkInTheSlot)
{
    // The false makes the trainer refuse the wide resistance form. The send still reports success,
    // and the slot's capabilities keep the quirk for later commands.
    auto device = trainer("Trainer", false);
    assign(device, SensorSlot::trainer);
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setResistance(40))), ControlResult::success);
    EXPECT_TRUE(
        manager->capabilities(SensorSlot::trainer)->quirks.contains(std::string(Capabilities::resistanceUInt8)));
    runtime::runPending();
    EXPECT_TRUE(
        manager->capabilities(SensorSlot::trainer)->quirks.contains(std::string(Capabilities::resistanceUInt8)));
    // The remembered list is built from these entries, so the quirk has to be in them as well to
    // survive a restart.
    EXPECT_TRUE(manager->connected().at(0).capabilities->quirks.contains(std::string(Capabilities::resistanceUInt8)));
}

} // namespace
} // namespace taldo::ble::managertest
