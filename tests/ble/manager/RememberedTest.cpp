/*
 * Checks that connected devices survive a restart of the application by way of a settings entry in
 * a temporary database. The path is a round trip: connected() is merged into the stored list and
 * saved, a new manager is made, and the list read back is handed to reconnectRemembered(). Further
 * tests cover an entry that cannot be read, a radio that is off at the start, and an empty list.
 */
#include "ManagerFixture.h"

#include "ble/RememberedDevices.h"
#include "core/support/RecordCoding.h"
#include "store/Database.h"
#include "store/SettingsRepository.h"

#include <QTemporaryDir>

#include <filesystem>

namespace taldo::ble::managertest {
namespace {

using core::blecodec::ControlResult;
using core::blecodec::FTMSCommand;
using core::json::Json;
using Strings = std::vector<std::string>;

constexpr auto kKey = "devices.remembered";

// The remembered list kept in the partition's database, as the app keeps it:
// read entry by entry, merged with what is connected, saved back.
struct RememberedTest : ManagerFixture {
    // The order of these three members matters: the database lies in the folder and the settings
    // use the database, so they are built in this order and destroyed in reverse.
    QTemporaryDir folder;
    store::Database db{std::filesystem::path(folder.path().toStdString()) / "taldo-trainer.sqlite"};
    store::SettingsRepository settings{db};

    Json stored() { return runtime::syncWait(settings.get<Json>(kKey, Json::array())); }
    std::vector<RememberedDevice> remembered() { return RememberedDevices::read(stored()); }
    void save(const Json &value) { runtime::syncWait(settings.set(kKey, value)); }
    void saveConnected()
    {
        // The merge starts from what is stored, so the list has to be read before it is
        // overwritten.
        save(core::json::encode(RememberedDevices::merge(remembered(), manager->connected())));
    }
    // A manager of a new run of the application, over the same devices.
    void restart()
    {
        // Slots are removed while the manager still exists, and what they leave pending runs
        // before the next manager takes over the same simulated devices.
        for (const auto slot : manager->assigned())
            runtime::syncWait(manager->remove(slot));
        manager.reset();
        runtime::runPending();
        manager = makeManager();
        // The old channel belonged to the previous manager and would show nothing of the new one.
        events = manager->subscribe();
    }
    std::vector<SensorSlot> connectedSlots()
    {
        std::vector<SensorSlot> out;
        for (const auto &device : manager->connected())
            out.push_back(device.slot);
        return out;
    }
};

TEST_F(RememberedTest, WhatIsConnectedIsSavedAndConnectedAgainOnTheNextRun)
{
    auto bike = trainer("Trainer", false);
    auto hr = strap();
    auto room = add<SimulatedGovee>("GVH5075_1A2B");
    assign(bike, SensorSlot::trainer);
    assign(hr, SensorSlot::heart_rate);
    runtime::syncWait(manager->assign(room->id(), SensorSlot::room_temp, Transport::broadcast));
    // A broadcast device counts as connected only after a reading has arrived. Without this one
    // the room slot would be missing from the saved list.
    room->emitReading(21.5, 40, 90);
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setResistance(40))), ControlResult::success);
    saveConnected();

    const auto saved = remembered();
    // Equality here means that the trip through JSON and the database loses nothing, capabilities
    // and transport included.
    EXPECT_EQ(saved, manager->connected());
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_TRUE(saved[0].capabilities->quirks.contains(std::string(Capabilities::resistanceUInt8)));
    EXPECT_EQ(saved[2].transport, Transport::broadcast);
    EXPECT_EQ(saved[2].name, "GVH5075_1A2B");

    restart();
    // Empties the commands of the first run, among them its resistance attempts, so that the list
    // checked at the end holds only those of the second run.
    bike->takeReceivedCommands();
    runtime::syncWait(manager->reconnectRemembered(remembered()));
    // The room slot is already assigned here, but it is listed as connected only after the reading
    // below.
    EXPECT_EQ(manager->assigned(),
              (std::vector<SensorSlot>{SensorSlot::trainer, SensorSlot::heart_rate, SensorSlot::room_temp}));
    room->emitReading(21.7, 40, 90);
    runtime::runPending();
    EXPECT_EQ(connectedSlots(),
              (std::vector<SensorSlot>{SensorSlot::trainer, SensorSlot::heart_rate, SensorSlot::room_temp}));
    // The trainer's first resistance command goes out in the narrow form.
    EXPECT_EQ(runtime::syncWait(manager->send(TrainerCommand::setResistance(40))), ControlResult::success);
    // No wide attempt comes first: the quirk restored with the remembered capabilities already
    // selects the narrow form.
    EXPECT_EQ(bike->takeReceivedCommands(),
              (std::vector<FTMSCommand>{FTMSCommand::requestControl(), FTMSCommand::start(),
                                        FTMSCommand::setTargetResistance(10, false)}));
}

TEST_F(RememberedTest, AnEntryThatDoesNotReadCostsOnlyItself)
{
    auto first = add<SimulatedPowerMeter>("First");
    auto third = add<SimulatedPowerMeter>("Third");
    const auto entry = [](const core::Uuid &id, const std::string &name, const std::string &slot) {
        // Transport and capabilities are left out, and such an entry still reads.
        return Json{{"id", id.toString()}, {"name", name}, {"lastSeen", 1}, {"slot", slot}};
    };
    // The middle entry fails on its slot, power_9. The log line names its position in the array,
    // counted from zero, and the field.
    save(Json::array({entry(first->id(), "First", "power"), entry(core::Uuid::random(), "Lost", "power_9"),
                      entry(third->id(), "Third", "power_3")}));

    const auto devices = remembered();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(log.contains("remembered device skipped: [1].slot"));
    runtime::syncWait(manager->reconnectRemembered(devices));
    EXPECT_EQ(connectedSlots(), (std::vector<SensorSlot>{SensorSlot::power, SensorSlot(SensorKind::power, 3)}));
    saveConnected();
    const auto saved = remembered();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].id, first->id());
    EXPECT_EQ(saved[1].id, third->id());
    // The stored entry had no capabilities, so these come from the connection just made.
    EXPECT_TRUE(saved[1].capabilities->power);
}

// Bluetooth off at the start, or an adapter not plugged in yet: the radio
// gives no link then. Remembered devices wait for it however long it takes
// and connect when it comes; a slot the person empties meanwhile stays empty.
TEST_F(RememberedTest, RememberedDevicesWaitForTheRadio)
{
    auto first = strap("Strap");
    auto second = strap("Otra");
    const SensorSlot secondSlot(SensorKind::heart_rate, 2);
    // With peripheral(id) finding nothing, the manager has to get the links through retrieve(ids).
    for (const auto &device : {first, second})
        central->retrieveOnly.insert(device->id());
    sim->setPoweredOn(false);
    // Started, not awaited: the task does not finish while the radio is off, and the test must
    // move time meanwhile.
    auto reconnecting = Started(manager->reconnectRemembered(
        {{first->id(), "Strap", SensorSlot::heart_rate, clock.wall(), std::nullopt, Transport::gatt, std::nullopt},
         {second->id(), "Otra", secondSlot, clock.wall(), std::nullopt, Transport::gatt, std::nullopt}}));
    at(120s);
    EXPECT_EQ(statuses(), Strings{});
    EXPECT_FALSE(reconnecting.done());
    // The slot has not been filled yet, so removing it publishes no unassigned event, but it does
    // cancel the wait for that device.
    runtime::syncWait(manager->remove(secondSlot));

    sim->setPoweredOn(true);
    runtime::runPending();
    EXPECT_TRUE(reconnecting.done());
    EXPECT_EQ(statuses(), (Strings{"heart_rate connecting", "heart_rate connected"}));
    EXPECT_EQ(manager->assigned(), std::vector<SensorSlot>{SensorSlot::heart_rate});
}

TEST_F(RememberedTest, ReconnectingNothingDoesNothing)
{
    runtime::syncWait(manager->reconnectRemembered({}));
    EXPECT_TRUE(manager->assigned().empty());
    EXPECT_EQ(took(), Strings{});
    EXPECT_EQ(lines(), Strings{});
    // Removing an empty slot is allowed and publishes nothing.
    runtime::syncWait(manager->remove(SensorSlot::power));
    EXPECT_EQ(took(), Strings{});
}

} // namespace
} // namespace taldo::ble::managertest
