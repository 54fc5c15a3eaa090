/*
 * Checks how the device manager finds peripherals and places them in slots. The scanning tests
 * cover which advertisements pass for a room thermometer, what a scan yields and how it ends. The
 * slot tests cover moving a peripheral, two assignments racing for one slot, thermometers that
 * only broadcast, and the order of the lists the manager returns. Most of them compare event texts
 * and log lines, and both are consumed by looking, so a test that starts a new phase drains them
 * first.
 */
#include "ManagerFixture.h"

#include "core/blecodec/Govee.h"

namespace taldo::ble::managertest {
namespace {

using core::blecodec::BLEService;
using core::blecodec::GoveeReading;
using Strings = std::vector<std::string>;

struct ScanAndSlotTest : ManagerFixture {
    std::shared_ptr<SimulatedPowerMeter> meter(std::string name = "Meter") { return add<SimulatedPowerMeter>(name); }
    std::shared_ptr<SimulatedGovee> govee(std::string name = "GVH5075_1A2B") { return add<SimulatedGovee>(name); }

    std::vector<SensorSlot> tracedSlots() const
    {
        std::vector<SensorSlot> out;
        for (const auto &entry : manager->trace())
            out.push_back(entry.slot);
        return out;
    }
};

Advertisement advertisement(std::optional<std::string> name, std::optional<std::string> localName,
                            std::set<BLEUUID> services = {},
                            std::optional<std::vector<std::uint8_t>> manufacturerData = std::nullopt)
{
    // Each call gets a random id, so a candidate that carries the right id must come from the
    // advertisement passed in.
    return {core::Uuid::random(), std::move(name), std::move(localName), -70, std::move(services),
            std::move(manufacturerData), runtime::MonotonicTime{}};
}

TEST(RoomCandidate, WhichAdvertisementsLookLikeARoomThermometer)
{
    const auto reading = SimulatedGovee::h5075(21.5, 40, 90);
    // A copy, because the unchanged reading is needed for a row of its own.
    std::vector<std::uint8_t> flagged = reading;
    flagged[3] = 0xFF; // out of range: flagged as an error
    struct Row {
        std::string name;
        Advertisement ad;
        bool candidate;
        bool withReading;
    };
    // The two names are checked independently, so a matching name counts even behind an unrelated
    // local name, and the prefixes are case-sensitive. A reading is enough by itself, even one
    // flagged as an error.
    const Row rows[] = {
        {"environmental sensing, no data", advertisement({}, {}, {BLEService::environmentalSensing()}), true, false},
        {"health thermometer", advertisement("Thermo", {}, {BLEService::healthThermometer()}), true, false},
        {"local name GVH5", advertisement({}, "GVH5075_1A2B"), true, false},
        {"local name in lower case", advertisement({}, "gvh5075_1a2b"), false, false},
        {"name Govee_ behind another local name", advertisement("Govee_H5074", "Thermo"), true, false},
        {"prefix GV5", advertisement("GV5179", {}), true, false},
        {"a reading whatever the names", advertisement("Kitchen", {}, {}, reading), true, true},
        {"a reading flagged as an error", advertisement("Kitchen", {}, {}, flagged), true, true},
        {"only a heart-rate service", advertisement("Strap", {}, {BLEService::heartRate()}), false, false},
        {"nothing at all", advertisement({}, {}), false, false},
    };
    for (const auto &row : rows) {
        const auto found = DeviceManager::roomCandidate(row.ad);
        // An assertion, not an expectation, because the checks below dereference the result.
        ASSERT_EQ(found.has_value(), row.candidate) << row.name;
        if (!found)
            continue;
        EXPECT_EQ(found->id, row.ad.id) << row.name;
        EXPECT_EQ(found->name, row.ad.name) << row.name;
        EXPECT_EQ(found->services, row.ad.services) << row.name;
        EXPECT_EQ(found->broadcast.has_value(), row.withReading) << row.name;
    }
    // Index 7 is the row flagged as an error, so a row inserted above it shifts this index. The
    // flag is passed on with the reading instead of hiding the thermometer.
    const auto errorReading = DeviceManager::roomCandidate(rows[7].ad)->broadcast;
    EXPECT_TRUE(errorReading->error);
}

TEST_F(ScanAndSlotTest, AScanForAKindIsTheCentralsScanForItsServices)
{
    auto power = meter();
    strap();
    auto scan = manager->startScan(SensorKind::power);
    // A second scan made directly on the central serves as the reference: both must yield the same
    // elements, with the strap filtered out.
    auto direct = sim->scan({BLEService::cyclingPower()});
    const auto found = simtest::drain(scan).items;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found, simtest::drain(direct).items);
    EXPECT_EQ(found[0].id, power->id());
    manager->stopScan();
    // Stopping the scan also ends the channel its consumer holds, so a reader does not wait
    // forever.
    EXPECT_TRUE(simtest::drain(scan).ended);
}

TEST_F(ScanAndSlotTest, ARoomScanYieldsEachThermometerAdvertisementWithItsReading)
{
    // The scan is opened before the thermometer is added, so the arrival itself becomes the first
    // element, still without a reading.
    auto scan = manager->startScan(SensorKind::room_temp);
    auto thermometer = govee();
    strap();
    thermometer->emitReading(21.5, 40, 90);
    thermometer->emitReading(21.6, 41, 90);
    const auto found = simtest::drain(scan).items;
    // Its arrival, then one element per reading.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].broadcast, std::nullopt);
    ASSERT_TRUE(found[2].broadcast);
    EXPECT_EQ(found[1].id, thermometer->id());
    EXPECT_EQ(found[1].broadcast->temp_c, 21.5);
    EXPECT_EQ(found[2].broadcast->temp_c, 21.6);
    EXPECT_EQ(found[2].broadcast->battery_pct, 90);

    manager->stopScan();
    const auto end = simtest::drain(scan);
    EXPECT_TRUE(end.ended);
    // Ending the consumer's channel is not enough: the central's own scan has to stop too.
    EXPECT_FALSE(sim->scanning());
}

TEST_F(ScanAndSlotTest, ARoomScanWhoseConsumerLeavesEnds)
{
    {
        auto scan = manager->startScan(SensorKind::room_temp);
        runtime::runPending();
        EXPECT_TRUE(sim->scanning());
    }
    // The scope has destroyed the only consumer's channel. The scan underneath ends once pending
    // work has run, without a call to stopScan().
    runtime::runPending();
    EXPECT_FALSE(sim->scanning());
}

TEST_F(ScanAndSlotTest, AnUnreadRoomScanKeepsItsNewest256Candidates)
{
    auto scan = manager->startScan(SensorKind::room_temp);
    auto thermometer = govee();
    // The arrival and 999 readings make 1000 candidates. 1000 - 256 = 744 are dropped, and the
    // last one kept is reading 998, at 10 + 9.98 = 19.98 degrees.
    for (int i = 0; i < 999; ++i)
        thermometer->emitReading(10 + i * 0.01, 40, 90);
    runtime::runPending();
    EXPECT_EQ(scan.dropped(), 744u);
    const auto kept = simtest::drain(scan).items;
    ASSERT_EQ(kept.size(), 256u);
    // The tolerance allows for a broadcast value coarser than the 0.01 steps sent.
    EXPECT_NEAR(*kept.back().broadcast->temp_c, 10 + 998 * 0.01, 0.05);
}

TEST_F(ScanAndSlotTest, APeripheralMovedToAnotherSlotLeavesTheFirst)
{
    auto device = meter();
    assign(device, SensorSlot::power);
    device->emitReading(200, 1, 1024);
    runtime::runPending();
    EXPECT_EQ(tracedSlots(), (std::vector<SensorSlot>{SensorSlot::power}));
    // Drains the events and lines of the first assignment, so the checks below see only the move.
    took();
    lines();

    const SensorSlot second(SensorKind::power, 2);
    assign(device, second);
    // The old slot is given up before the new one starts connecting, so the peripheral is not in
    // two slots at once.
    EXPECT_EQ(statuses(), (Strings{"unassigned power", "power_2 connecting", "power_2 connected"}));
    EXPECT_EQ(lines(), (Strings{"removed power (Meter)", "assigned power_2 to Meter",
                                "connected power_2 (Meter): first"}));
    EXPECT_EQ(manager->assigned(), (std::vector<SensorSlot>{second}));
    // The trace of the old slot goes with it, and the new slot has no entry until its first
    // reading.
    EXPECT_TRUE(tracedSlots().empty());
    device->emitReading(210, 2, 2048);
    runtime::runPending();
    EXPECT_EQ(tracedSlots(), (std::vector<SensorSlot>{second}));

    // Assigned again to the slot it holds: a new generation, nothing unassigned.
    assign(device, second);
    // The log still reports a removal here, although subscribers get no unassigned event.
    EXPECT_EQ(statuses(), (Strings{"power_2 connecting", "power_2 connected"}));
    EXPECT_EQ(lines(), (Strings{"removed power_2 (Meter)", "assigned power_2 to Meter",
                                "connected power_2 (Meter): first"}));
    // The new generation starts with an empty trace, although the slot and the device are the
    // same.
    EXPECT_TRUE(tracedSlots().empty());
}

TEST_F(ScanAndSlotTest, OfTwoRacingAssignmentsOfASlotTheFirstToFillItWins)
{
    auto first = meter("First");
    auto second = meter("Second");
    // Hidden from peripheral(id), both devices have to be looked up through retrieve(ids).
    central->retrieveOnly = {first->id(), second->id()};
    Started one(manager->assign(first->id(), SensorSlot::power));
    Started two(manager->assign(second->id(), SensorSlot::power));
    // Started sets done only when the task returns normally, so the losing assignment ends quietly
    // instead of throwing, and the checks below show that it leaves no event or log line.
    EXPECT_TRUE(one.done());
    EXPECT_TRUE(two.done());
    EXPECT_EQ(statuses(), (Strings{"power connecting", "power connected"}));
    EXPECT_EQ(lines(), (Strings{"assigned power to First", "connected power (First): first"}));
    EXPECT_EQ(manager->connected().at(0).id, first->id());
    EXPECT_FALSE(second->isConnected());

    // An assignment whose clearing comes after the slot was filled takes it.
    runtime::syncWait(manager->assign(second->id(), SensorSlot::power));
    // One assignment after the other does replace the holder, and the device that held the slot is
    // disconnected.
    EXPECT_EQ(manager->connected().at(0).id, second->id());
    EXPECT_FALSE(first->isConnected());
}

TEST_F(ScanAndSlotTest, ABroadcastThermometerReportsThroughItsDriver)
{
    auto thermometer = govee();
    runtime::syncWait(manager->assign(thermometer->id(), SensorSlot::room_temp, Transport::broadcast));
    // Assigning a broadcast device returns while it is still connecting, because there is no link
    // to wait for. Only its first reading makes it connected.
    EXPECT_EQ(took(), (Strings{"room_temp connecting"}));
    EXPECT_EQ(lines(), (Strings{"assigned room_temp to GVH5075_1A2B (broadcast)"}));
    EXPECT_TRUE(manager->connected().empty());

    thermometer->emitReading(21.5, 40, 90);
    runtime::runPending();
    // The capabilities come before the connected status, so a subscriber that reacts to the status
    // can already read them.
    EXPECT_EQ(took(), (Strings{"capabilities room_temp", "room_temp connected", "battery room_temp 90",
                               "rssi room_temp -55"}));
    EXPECT_EQ(manager->status(SensorSlot::room_temp), DeviceStatus::connected);
    EXPECT_EQ(manager->battery(SensorSlot::room_temp), 90);
    EXPECT_EQ(manager->capabilities(SensorSlot::room_temp)->manufacturer, "Govee");
    const auto kept = manager->connected();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, thermometer->id());
    EXPECT_EQ(kept[0].transport, Transport::broadcast);
    EXPECT_EQ(kept[0].name, "GVH5075_1A2B");
    // No virtual time has passed since the reading, so the two times are exactly equal.
    EXPECT_EQ(kept[0].lastSeen, clock.wall());

    // Silent for a minute: lost, by its driver; no lost timer of the manager acts on it.
    at(60s);
    EXPECT_EQ(statuses(), (Strings{"room_temp lost"}));
    at(700s);
    // Long after the loss nothing more is published: the slot is neither reported lost again nor
    // unassigned.
    EXPECT_EQ(statuses(), Strings{});
}

TEST_F(ScanAndSlotTest, AssignedSlotsAreInSlotOrderAndConnectedListsOnlyConnectedOnes)
{
    // The devices are created and assigned out of slot order on purpose, so a list in order of
    // assignment would fail the checks.
    auto second = meter("Second");
    auto first = meter("First");
    auto hr = strap();
    auto far = trainer();
    far->setReachable(false);
    assign(second, SensorSlot(SensorKind::power, 2));
    assign(first, SensorSlot::power);
    assign(hr, SensorSlot::heart_rate);
    // Started, not awaited, because the trainer is unreachable and its assignment stays open while
    // time stands still.
    Started pending(manager->assign(far->id(), SensorSlot::trainer));
    // The trainer leads the assigned slots although it was assigned last and has not connected.
    // The connected list below leaves it out, which puts the strap at index 0.
    EXPECT_EQ(manager->assigned(), (std::vector<SensorSlot>{SensorSlot::trainer, SensorSlot::heart_rate,
                                                            SensorSlot::power, SensorSlot(SensorKind::power, 2)}));
    std::vector<SensorSlot> connectedSlots;
    for (const auto &device : manager->connected())
        connectedSlots.push_back(device.slot);
    EXPECT_EQ(connectedSlots,
              (std::vector<SensorSlot>{SensorSlot::heart_rate, SensorSlot::power, SensorSlot(SensorKind::power, 2)}));
    const auto strapEntry = manager->connected().at(0);
    EXPECT_EQ(strapEntry.name, "Strap");
    EXPECT_EQ(strapEntry.transport, Transport::gatt);
    EXPECT_EQ(strapEntry.capabilities, manager->capabilities(SensorSlot::heart_rate));
    // A slot that holds nothing answers with no value, not with a default status or empty
    // capabilities.
    EXPECT_EQ(manager->capabilities(SensorSlot::cadence), std::nullopt);
    EXPECT_EQ(manager->status(SensorSlot::cadence), std::nullopt);
    at(10s);
    // The assignment returns normally by 10 s although the trainer never became reachable, so a
    // caller awaiting it is not held up indefinitely.
    EXPECT_TRUE(pending.done());
}

} // namespace
} // namespace taldo::ble::managertest
