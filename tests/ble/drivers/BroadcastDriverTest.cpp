/*
 * Follows a broadcast-only sensor from first packet to loss and back, with a simulated thermometer
 * and a clock that moves only when a test advances it. Packets go from the device through the
 * central's advertisement stream to the driver, whose results are read from the event queue, its
 * state, the trace store and the captured log. The fixture starts the driver in SetUp(), so its 60
 * s limit is already running when a test body begins. Reading events empties the queue, so a check
 * covers what happened since the previous one.
 */
#include "ble/drivers/BroadcastDriver.h"

#include "DriverFixture.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedGovee.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;

// Member order matters: the driver is declared last because its initialiser uses the device's id,
// the token and the trace store.
struct BroadcastDriverTest : drivertest::DriverFixture {
    test::LogCapture log;
    std::shared_ptr<SimulatedCentral> central = std::make_shared<SimulatedCentral>(clock);
    std::shared_ptr<SimulatedGovee> govee = makeDevice<SimulatedGovee>(clock, "GVH5075_1A2B");
    std::shared_ptr<TraceStore> traces = std::make_shared<TraceStore>(clock);
    const core::Uuid token = core::Uuid::random();
    std::unique_ptr<BroadcastDriver> driver =
        std::make_unique<BroadcastDriver>(SensorSlot::room_temp, govee->id(), token, sink, traces, clock, 60s);

    void SetUp() override
    {
        // The trace is opened under the slot and token that the driver was given, before the
        // driver can receive a packet.
        traces->begin(SensorSlot::room_temp, token);
        central->add(govee);
        takeEvents();
        driver->start(central->advertisements(ScanFilter{std::nullopt, std::set{govee->id()}}));
    }
    void TearDown() override
    {
        // The driver goes first, while the clock and the sink it was built with still exist.
        driver.reset();
        DriverFixture::TearDown();
    }
    // The kinds of the events, as short names.
    std::vector<std::string> kinds()
    {
        std::vector<std::string> out;
        // Takes the events out of the queue in their order of arrival. Kinds not named below are
        // passed over in silence.
        for (const auto &event : takeEvents()) {
            if (const auto *t = event.as<DeviceEvent::Telemetry>())
                out.push_back(std::string(core::toString(t->field)));
            else if (const auto *s = event.as<DeviceEvent::Status>())
                out.push_back(std::string(core::toString(s->status)));
            else if (event.is<DeviceEvent::Capabilities>())
                out.push_back("capabilities");
            else if (event.is<DeviceEvent::Battery>())
                out.push_back("battery");
            else if (event.is<DeviceEvent::Rssi>())
                out.push_back("rssi");
        }
        return out;
    }
    // Unlike kinds(), this is expected to give the lines of the whole test so far, not just the
    // new ones.
    std::vector<std::string> lines() { return log.messages("devices"); }
};

TEST_F(BroadcastDriverTest, ReadingsStatusAndLoss)
{
    govee->emitReading(21.3, 44, 88);
    // Moves no time but lets the driver take the packet that is waiting.
    clock.advance(0s);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"capabilities", "connected", "battery", "rssi", "room_c",
                                                 "humidity_pct"}));
    const auto state = driver->state();
    EXPECT_EQ(state.status, DeviceStatus::connected);
    EXPECT_EQ(state.capabilities->manufacturer, "Govee");
    EXPECT_EQ(state.battery, 88);
    EXPECT_EQ(state.advertisedName, "GVH5075_1A2B");
    EXPECT_EQ(state.lastSeen, clock.wall());
    EXPECT_EQ(traces->all().size(), 1u);

    clock.advance(10s);
    govee->emitReading(21.4, 45, 88);
    clock.advance(0s);
    // The battery is still at 88, so it is not reported again, while signal strength and readings
    // come with each valid packet. Capabilities and status are not repeated either.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"rssi", "room_c", "humidity_pct"}));
    govee->emitReading(21.4, 45, 87);
    clock.advance(0s);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"battery", "rssi", "room_c", "humidity_pct"}));

    // An error reading is traced but holds nothing off: lost 60 s after the last valid one.
    govee->emitManufacturerData({0x88, 0xEC, 0x00, 0xFF, 0xFF, 0xFF, 0x58, 0x00});
    // The last valid reading came at 10 s. At 69.999 s the sensor still counts as connected; one
    // millisecond later the 60 s are full.
    clock.advance(59999ms);
    EXPECT_TRUE(kinds().empty());
    clock.advance(1ms);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"lost"}));
    // Loss clears the battery level, which is why 87 is reported anew below although it had been
    // reported before.
    EXPECT_EQ(driver->state().battery, std::nullopt);
    clock.advance(120s);
    // A continuing silence is one loss, however long it lasts.
    EXPECT_TRUE(kinds().empty());

    govee->emitReading(20.0, 40, 87);
    clock.advance(0s);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"connected", "battery", "rssi", "room_c", "humidity_pct"}));
    EXPECT_EQ(lines(), (std::vector<std::string>{"connected room_temp (broadcast): first packet",
                                                 "lost room_temp (broadcast): no packet for 60 s",
                                                 "connected room_temp (broadcast): heard again"}));
    // A second start replaces the stream. The packet then gives three events: signal strength,
    // temperature and humidity. Were the old stream still followed, the same packet would be
    // counted twice.
    driver->start(central->advertisements(ScanFilter::all()));
    govee->emitReading(20.0, 40, 87);
    clock.advance(0s);
    EXPECT_EQ(kinds().size(), 3u);
}

TEST_F(BroadcastDriverTest, SilenceFromTheStartIsALossOnce)
{
    // The limit counts from start(), so a sensor that was never heard is lost without having been
    // connected.
    clock.advance(60s);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"lost"}));
    clock.advance(60s);
    EXPECT_TRUE(kinds().empty());
}

TEST_F(BroadcastDriverTest, StopDuringTheWatchdogsSleep)
{
    govee->emitReading(21.3, 44, 88);
    // Half of the 60 s has passed, so the watchdog is asleep with 30 s to go when the driver is
    // stopped.
    clock.advance(30s);
    takeEvents();
    driver->stop();
    govee->emitReading(21.3, 44, 88);
    clock.advance(60s);
    EXPECT_TRUE(kinds().empty());
    // Stopping is not a loss: the last status stays, and neither the later packet nor the elapsed
    // limit changes it.
    EXPECT_EQ(driver->state().status, DeviceStatus::connected);
}

} // namespace
} // namespace taldo::ble
