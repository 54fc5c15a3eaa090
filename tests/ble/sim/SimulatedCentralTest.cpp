/*
 * Checks the simulated central alone, with three plain peripherals and a clock that moves only
 * when a test advances it. A test adds the devices, opens streams of scan results, advertisements,
 * drops or radio states, acts on the central, then drains the streams to see what arrived.
 * Draining runs the queued work first and removes what it returns, so a second drain of a stream
 * shows only what came since. Waits are tested by advancing the clock to just before and then onto
 * the moment they should end.
 */
#include "ble/sim/SimulatedCentral.h"

#include "SimFixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
using simtest::bleErrorIn;
using simtest::bleErrorOf;
using simtest::Bytes;
using simtest::drain;

struct SimulatedCentralTest : simtest::SimFixture
{
    // The clock is a member of the base, so it exists before the central and the devices and
    // outlives them.
    std::shared_ptr<SimulatedCentral> central = std::make_shared<SimulatedCentral>(clock);

    // The single characteristic puts the service among those a scan reports for the device, which
    // is what the service filters match. Its value is not read by these tests.
    std::shared_ptr<SimulatedPeripheral> device(const std::string &name, const BLEUUID &service)
    {
        auto made = std::make_shared<SimulatedPeripheral>(clock, core::Uuid::random(), name);
        made->setValue(Bytes{1}, service, BLECharacteristic::batteryLevel(),
                       SimulatedPeripheral::Push::notify);
        return made;
    }
    std::shared_ptr<SimulatedPeripheral> trainer = device("Trainer", BLEService::ftms());
    std::shared_ptr<SimulatedPeripheral> strap = device("Strap", BLEService::heartRate());
    std::shared_ptr<SimulatedPeripheral> meter = device("Meter", BLEService::cyclingPower());

    // The order of these calls is the order a scan is expected to list the devices in. Until this
    // runs, the central knows none of them.
    void addAll()
    {
        central->add(trainer);
        central->add(strap);
        central->add(meter);
    }
    template <typename T> static std::vector<core::Uuid> ids(const std::vector<T> &items)
    {
        std::vector<core::Uuid> out;
        for (const auto &item : items)
            out.push_back(item.id);
        return out;
    }
};

TEST_F(SimulatedCentralTest, ScanListsKnownPeripheralsAtOnceInTheOrderAdded)
{
    addAll();
    // Set before the scan opens, because the known devices are listed at once with the strength of
    // that moment.
    central->setScanRSSI(-61);
    auto all = central->scan({});
    const auto found = drain(all).items;
    EXPECT_EQ(ids(found), (std::vector{trainer->id(), strap->id(), meter->id()}));
    for (const auto &result : found) {
        EXPECT_EQ(result.rssi, -61);
        EXPECT_FALSE(result.broadcast);
    }
    EXPECT_EQ(found[1].name, "Strap");
    EXPECT_EQ(found[1].services, std::set<BLEUUID>{BLEService::heartRate()});

    // An empty set of services, as in the scan above, lists everything; a set with one service
    // lists only the devices that have it.
    auto trainers = central->scan({BLEService::ftms()});
    EXPECT_EQ(ids(drain(trainers).items), std::vector{trainer->id()});
    // A later peripheral reaches the open scans that look for it.
    auto late = device("Late", BLEService::ftms());
    central->add(late);
    // The earlier results were removed by the first drain, so only the newcomer is left.
    EXPECT_EQ(ids(drain(trainers).items), std::vector{late->id()});
    EXPECT_EQ(ids(drain(all).items), std::vector{late->id()});
}

TEST_F(SimulatedCentralTest, AdvertisementStreamsHearOnlyLaterMatchingAdvertisements)
{
    addAll();
    auto strapOnly = central->advertisements(ScanFilter{std::nullopt, std::set{strap->id()}});
    // An empty set of services matches nothing here, while nullopt sets no condition. The same
    // empty set given to scan() means every device.
    auto nothing = central->advertisements(ScanFilter{std::set<BLEUUID>{}, std::nullopt});
    // Unlike a scan, this stream does not begin with the devices already known.
    EXPECT_TRUE(drain(strapOnly).items.empty());
    central->advertise(trainer->id(), std::nullopt);
    central->advertise(strap->id(), Bytes{0x88, 0xEC});
    const auto heard = drain(strapOnly).items;
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, strap->id());
    EXPECT_EQ(heard[0].manufacturerData, (Bytes{0x88, 0xEC}));
    EXPECT_EQ(heard[0].at, clock.now());
    EXPECT_TRUE(drain(nothing).items.empty());
}

TEST_F(SimulatedCentralTest, StopScanEndsScansOnly)
{
    addAll();
    auto scan = central->scan({});
    // Held by pointer so that the test can destroy the stream before its last check.
    auto adverts =
        std::make_unique<runtime::Channel<Advertisement>>(central->advertisements(ScanFilter::all()));
    EXPECT_TRUE(central->scanning());
    central->stopScan();
    EXPECT_TRUE(drain(scan).ended);
    // The open advertisement stream alone keeps the central scanning; destroying it below ends
    // that.
    EXPECT_TRUE(central->scanning());
    central->advertise(meter->id(), std::nullopt);
    EXPECT_EQ(drain(*adverts).items.size(), 1u);
    adverts.reset();
    EXPECT_FALSE(central->scanning());
}

TEST_F(SimulatedCentralTest, AdvertiseUpdatesDataAndNamesOfKnownPeripheralsOnly)
{
    addAll();
    auto adverts = central->advertisements(ScanFilter::all());
    central->advertise(strap->id(), Bytes{1, 2});
    EXPECT_EQ(strap->name(), "Strap");
    EXPECT_EQ(strap->advertisedName(), "Strap");
    // An advertisement without manufacturer data clears the earlier {1, 2} instead of keeping it,
    // whereas one without a name, as above, leaves the name alone.
    central->advertise(strap->id(), std::nullopt, "Strap 2");
    EXPECT_EQ(strap->name(), "Strap 2");
    EXPECT_EQ(strap->advertisedName(), "Strap 2");
    EXPECT_EQ(strap->manufacturerData(), std::nullopt);
    // An unknown identifier is ignored and reaches no stream: two advertisements are heard, not
    // three.
    central->advertise(core::Uuid::random(), Bytes{9}, "Nobody");
    const auto heard = drain(adverts).items;
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].manufacturerData, (Bytes{1, 2}));
    EXPECT_EQ(heard[1].localName, "Strap 2");
    EXPECT_EQ(heard[1].manufacturerData, std::nullopt);
}

TEST_F(SimulatedCentralTest, DropReportsAtOnceAndReconnectsAfterTheDelay)
{
    addAll();
    const auto link = central->peripheral(strap->id());
    attach(*link);
    auto drops = link->disconnected();
    central->drop(strap->id(), 3s);
    // The clock has not moved since the drop, so the report does not wait for the 3 s.
    const auto drained = drain(drops);
    ASSERT_EQ(drained.items.size(), 1u);
    EXPECT_EQ(bleErrorIn(drained.items[0]), BLEError::disconnected("simulated drop"));
    auto connect = link->connect({});
    // 2999 ms + 1 ms = 3 s: the connect must still wait one millisecond before the end of the
    // delay and succeed exactly on it.
    clock.advance(2999ms);
    EXPECT_FALSE(connect.isReady());
    clock.advance(1ms);
    runtime::syncWait(std::move(connect));
    EXPECT_TRUE(strap->isConnected());

    // Without a delay it stays away.
    central->drop(strap->id());
    // Dropping a device the central doesn't know has no effect, even with a delay.
    central->drop(core::Uuid::random(), 1s);
    std::stop_source stop;
    // Nothing will bring the strap back, so this connect can end only through its stop token.
    auto never = link->connect(stop.get_token());
    clock.advance(1h);
    EXPECT_FALSE(never.isReady());
    stop.request_stop();
    EXPECT_THROW(runtime::syncWait(std::move(never)), runtime::CancelledError);
}

TEST_F(SimulatedCentralTest, ARadioSwitchReachesEveryPeripheralAndTheStateStreams)
{
    addAll();
    auto states = central->state();
    attach(*trainer);
    auto drops = trainer->disconnected();
    central->setPoweredOn(false);
    EXPECT_FALSE(central->poweredOn());
    EXPECT_EQ(bleErrorIn(drain(drops).items.at(0)), BLEError::unavailable(CentralState::poweredOff));

    // Added while off: found, but a connect waits for the radio.
    auto late = device("Late", BLEService::ftms());
    central->add(late);
    auto scan = central->scan({});
    EXPECT_EQ(drain(scan).items.size(), 4u);
    auto connect = late->connect({});
    // Runs the queued work first; otherwise the connect could look unfinished merely because it
    // had not had its turn.
    runtime::runPending();
    EXPECT_FALSE(connect.isReady());
    // Opened while the radio is off, so its first item is poweredOff and it never sees the earlier
    // poweredOn.
    auto later = central->state();
    central->setPoweredOn(true);
    runtime::syncWait(std::move(connect));

    // Every stream starts with the state of its time and follows every switch.
    const auto seen = drain(states);
    EXPECT_EQ(seen.items,
              (std::vector{CentralState::poweredOn, CentralState::poweredOff, CentralState::poweredOn}));
    EXPECT_FALSE(seen.ended);
    EXPECT_EQ(drain(later).items, (std::vector{CentralState::poweredOff, CentralState::poweredOn}));
}

TEST_F(SimulatedCentralTest, LookUpsKeepTheOrderAskedAndIgnoreStrangers)
{
    addAll();
    EXPECT_EQ(central->peripheral(strap->id()), strap);
    EXPECT_EQ(central->peripheral(core::Uuid::random()), nullptr);
    // The result follows the order of the request, meter before trainer, not the order added. The
    // unknown identifier is left out and gives no null entry.
    const auto links = central->retrieve({meter->id(), core::Uuid::random(), trainer->id()});
    EXPECT_EQ(links, (std::vector<std::shared_ptr<PeripheralLink>>{meter, trainer}));
    EXPECT_EQ(strap->central(), central);
}

TEST_F(SimulatedCentralTest, NoReconnectionOutlivesTheCentral)
{
    addAll();
    central->drop(strap->id(), 1h);
    EXPECT_FALSE(strap->reachable());
    // The one sleep is the strap's return in an hour.
    EXPECT_EQ(clock.pendingSleeps(), 1u);
    central.reset();
    // The cancelled wait leaves the clock only when its task resumes, so the queue must run before
    // the count is checked.
    runtime::runPending();
    EXPECT_EQ(clock.pendingSleeps(), 0u);
    // The strap is reachable again though the hour never passed: losing the central also lifts the
    // drop.
    EXPECT_TRUE(strap->reachable());
}

} // namespace
} // namespace taldo::ble
