/*
 * Checks how the trainer driver settles where cadence comes from when the trainer declares none. A
 * simulated trainer sends a packet per simulated second; power without cadence sets off a probe
 * that tries crank data from other services, and a learner looks for a cadence word hidden in the
 * packets. Tests read the outcome from the live route, the published capabilities, the cadence
 * values and the subscriptions the device recorded. A remembered field is set before attach(), and
 * the events of attaching are thrown away before the ride begins.
 */
#include "ble/drivers/TrainerDriver.h"

#include "DriverFixture.h"
#include "ble/sim/SimulatedTrainer.h"
#include "ble/sim/TraceEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::FixedGear;
using core::blecodec::HiddenField;
using core::blecodec::MachineFeature;
using core::blecodec::ValueRange;
using drivertest::launch;
using State = CadenceRouting::State;

// A trainer that declares no cadence: cadence is not among its features.
const MachineFeature kCadenceFeatures{{"power"}, {"power", "resistance"}};
// The same value is given to the simulator and compared with what the driver reports, so the two
// sides must agree on its meaning.
const HiddenField kHidden{6, 1};

// The second counts in the tests depend on the default CadenceProbeTiming passed to the driver
// here; changing those defaults means going through the counts again.
struct CadenceRouteTest : drivertest::DriverFixture {
    TrainerDriver &driver = makeDriver<TrainerDriver>(SensorSlot::trainer, sink, clock, 2s, 3s, CadenceProbeTiming{});
    std::shared_ptr<SimulatedTrainer> device;

    void attach(bool cyclingPower, bool csc)
    {
        // The two flags decide which sources of crank data the probe can find, Cycling Power and
        // Cycling Speed and Cadence.
        device = makeDevice<SimulatedTrainer>(clock, "Trainer", kCadenceFeatures, ValueRange{0, 2000, 1}, true, cyclingPower,
                                              csc);
        // The driver is handed a link that is already connected.
        runtime::syncWait(device->connect({}));
        runtime::syncWait(driver.attach(device, {}));
    }
    // One packet a second for `seconds`: 200 W at a cadence that swings
    // between 70 and 100 rpm, the speed following it; crank packets too when
    // (which the trainer hides where it was told). From second 30 to 35 of
    // the ride the rider coasts at 20 km/h.
    void ride(int from, int to)
    {
        // `s` is the second of the whole ride, so ride(0, 25) followed by ride(25, 45) continues
        // one swing. At second 0 that is 85 rpm and 29.75 km/h.
        for (int s = from; s < to; ++s) {
            // While coasting, cadence drops to 0 but speed stays at 20 km/h. Elsewhere speed is a
            // fixed multiple of cadence, so this stretch is what tells the two apart.
            const bool coasting = s >= 30 && s <= 35;
            const double rpm = 85 + 15 * std::sin(s * 0.7);
            device->emitReading(coasting ? 0 : 200, coasting ? 0 : rpm, coasting ? 20 : rpm * 0.35, std::nullopt);
            clock.advance(1s);
        }
    }
    // Packets of 200 W without a cadence, one a second; with `crank` the
    // trainer's crank turns at 80 rpm meanwhile.
    void push(int seconds, bool crank = false)
    {
        for (int s = 0; s < seconds; ++s) {
            device->emitReading(200, std::nullopt, 30, std::nullopt);
            if (crank)
                device->emitCrank(80, 200);
            // Time moves after the packet, so push(5) ends five seconds after its first packet,
            // not four.
            clock.advance(1s);
        }
    }
    std::vector<Capabilities> published()
    {
        std::vector<Capabilities> out;
        // This empties the queue, dropping cadence values along with the rest. A test that needs
        // both takes the events once and filters them twice.
        for (const auto &c : only<DeviceEvent::Capabilities>(takeEvents()))
            out.push_back(c.capabilities);
        return out;
    }
    bool subscribedTo(const BLEUUID &characteristic) const
    {
        // The trace is a record, so this stays true after a subscription has ended.
        for (const auto &event : device->trace())
            if (event == TraceEvent::subscribed(characteristic))
                return true;
        return false;
    }
    std::optional<CadenceRoute> route() const
    {
        // No value means that nothing is settled yet. That differs from CadenceRoute::none, which
        // is the settled answer that no source was found.
        const auto live = driver.liveRoute();
        return live ? std::optional(live->route) : std::nullopt;
    }
};

TEST_F(CadenceRouteTest, TheDeclaredFieldTakesOverAtOnce)
{
    attach(false, false);
    takeEvents();
    device->emitReading(150, 85, 30, std::nullopt);
    const auto events = takeEvents();
    EXPECT_EQ(values(events, SensorField::cadence_rpm), (std::vector<double>{85}));
    const auto capabilities = only<DeviceEvent::Capabilities>(events);
    ASSERT_EQ(capabilities.size(), 1u);
    EXPECT_EQ(capabilities[0].capabilities.cadenceRoute, CadenceRoute::ftms);
    // Later zeros under power fire the watch, but the probe stops at its first candidate.
    for (int s = 0; s < 7; ++s) {
        device->emitReading(150, 0, 30, std::nullopt);
        clock.advance(1s);
    }
    EXPECT_EQ(route(), CadenceRoute::ftms);
    EXPECT_FALSE(subscribedTo(BLECharacteristic::cyclingPowerMeasurement()));
    // With the route settled, a zero is a reading like any other: seven packets give seven zeros.
    EXPECT_EQ(values(takeEvents(), SensorField::cadence_rpm), std::vector<double>(7, 0));
}

TEST_F(CadenceRouteTest, CrankDataOfTheTrainersCyclingPowerIsFound)
{
    attach(true, true);
    takeEvents();
    push(5, true);
    // After five seconds the probe has not settled anything, although crank packets have been sent
    // all along.
    EXPECT_EQ(route(), std::nullopt);
    push(7, true);
    EXPECT_EQ(route(), CadenceRoute::cps);
    // Cycling Power comes first and settles the matter, so the second candidate is never
    // subscribed to.
    EXPECT_FALSE(subscribedTo(BLECharacteristic::cscMeasurement()));
    const auto events = takeEvents();
    const auto cadence = values(events, SensorField::cadence_rpm);
    ASSERT_FALSE(cadence.empty());
    // The simulated crank turns at 80 rpm, and the first value to come out must already be right.
    EXPECT_NEAR(cadence.front(), 80, 0.01);
    const auto capabilities = only<DeviceEvent::Capabilities>(events);
    ASSERT_EQ(capabilities.size(), 1u);
    EXPECT_EQ(capabilities[0].capabilities.cadenceRoute, CadenceRoute::cps);
    EXPECT_TRUE(capabilities[0].capabilities.cadence);
    // The declared field of Indoor Bike Data no longer counts.
    device->emitReading(200, 90, 30, std::nullopt);
    // Once crank data is the route, the 90 rpm in the declared field gives no value, so two
    // sources cannot mix.
    EXPECT_TRUE(values(takeEvents(), SensorField::cadence_rpm).empty());
}

TEST_F(CadenceRouteTest, CrankDataOfTheTrainersCscIsFoundByDiscovery)
{
    attach(false, true);
    takeEvents();
    // Without Cycling Power on the device, the same twelve seconds lead to the other source.
    push(12, true);
    EXPECT_EQ(route(), CadenceRoute::csc);
    EXPECT_EQ(published().back().cadenceRoute, CadenceRoute::csc);
}

TEST_F(CadenceRouteTest, NothingFoundGivesNoneAndAFixedGearGivesGear)
{
    attach(true, true);
    takeEvents();
    push(5);
    // Each candidate is given its wait without a crank packet.
    push(13);
    EXPECT_EQ(route(), CadenceRoute::none);
    auto capabilities = published();
    // Settling on none is published once, not once per failed candidate.
    ASSERT_EQ(capabilities.size(), 1u);
    EXPECT_EQ(capabilities[0].cadenceRoute, CadenceRoute::none);
    EXPECT_FALSE(capabilities[0].cadence);
    EXPECT_TRUE(values(takeEvents(), SensorField::cadence_rpm).empty());

    driver.setFixedGear(FixedGear::make(50, 14));
    // The gear takes effect at once, without another packet or probe.
    EXPECT_EQ(route(), CadenceRoute::gear);
    EXPECT_EQ(published().back().cadenceRoute, CadenceRoute::gear);
    device->emitReading(200, std::nullopt, 36, std::nullopt);
    device->emitReading(25, std::nullopt, 36, std::nullopt);
    device->emitReading(200, std::nullopt, 0, std::nullopt);
    const auto cadence = values(takeEvents(), SensorField::cadence_rpm);
    // Three packets give two values, so one of them yields no cadence.
    ASSERT_EQ(cadence.size(), 2u);
    // 36 km/h is 10 m/s, or 600 m a minute. One crank turn covers 50 / 14 * 2.096 = 7.486 m, which
    // makes about 80.15 rpm.
    EXPECT_NEAR(cadence[0], 10 * 60 / (50.0 / 14 * 2.096), 1e-9);
    EXPECT_EQ(cadence[1], 0);

    driver.setFixedGear(std::nullopt);
    // Taking the gear away brings back the probe's result and withdraws cadence from the
    // capabilities.
    EXPECT_EQ(route(), CadenceRoute::none);
    capabilities = published();
    ASSERT_EQ(capabilities.size(), 1u);
    EXPECT_FALSE(capabilities[0].cadence);
}

TEST_F(CadenceRouteTest, AHiddenWordIsLearnedOnceEnoughHasBeenPedalled)
{
    attach(false, false);
    device->setHiddenCadence(kHidden);
    takeEvents();
    ride(0, 25);
    // The probe has ended empty-handed by now, and 25 s of pedalling are not yet enough for the
    // learner.
    EXPECT_EQ(route(), CadenceRoute::none);
    // These twenty seconds include the coasting from 30 to 35.
    ride(25, 45);
    EXPECT_EQ(driver.liveRoute(), (CadenceRouting::Live{CadenceRoute::undeclared, kHidden}));
    const auto events = takeEvents();
    const auto capabilities = only<DeviceEvent::Capabilities>(events);
    ASSERT_FALSE(capabilities.empty());
    // Only the last publication is compared, because the route passed through none on the way.
    EXPECT_EQ(capabilities.back().capabilities.cadenceRoute, CadenceRoute::undeclared);
    EXPECT_EQ(capabilities.back().capabilities.hiddenCadence, kHidden);
    EXPECT_TRUE(capabilities.back().capabilities.cadence);
    EXPECT_FALSE(values(events, SensorField::cadence_rpm).empty());
}

TEST_F(CadenceRouteTest, ARememberedFieldIsKeptWhileTheLearnerHasSeenLittle)
{
    // Set before attaching, so that the field is part of the capabilities from the start.
    driver.setRememberedField(kHidden);
    attach(false, false);
    device->setHiddenCadence(kHidden);
    takeEvents();
    // Six seconds are enough here: there are no other candidates to wait for, and the remembered
    // field serves without being learned again.
    ride(0, 6);
    EXPECT_EQ(driver.liveRoute(), (CadenceRouting::Live{CadenceRoute::undeclared, kHidden}));
    // The field was already in the capabilities: only the route is new.
    const auto capabilities = published();
    ASSERT_EQ(capabilities.size(), 1u);
    EXPECT_EQ(capabilities[0].cadenceRoute, CadenceRoute::undeclared);
    EXPECT_EQ(capabilities[0].hiddenCadence, kHidden);
    // Readings above 200 rpm are not a cadence.
    device->emitReading(200, 250, 30, std::nullopt);
    device->emitReading(200, 90, 30, std::nullopt);
    // Two packets, one value: 250 is dropped and 90 passes.
    EXPECT_EQ(values(takeEvents(), SensorField::cadence_rpm), (std::vector<double>{90}));
}

TEST_F(CadenceRouteTest, RefusedControlRearmsTheWatchAndAFieldThatFailsIsGivenUp)
{
    // This device hides no cadence at all, so the remembered field can never prove itself.
    driver.setRememberedField(HiddenField{8, 1});
    attach(true, true);
    device->setRefuseControl(true);
    takeEvents();
    push(6);
    // One command in six seconds: a refused request is not repeated at once. The probe ends before
    // subscribing and leaves the route open instead of settling on none.
    EXPECT_EQ(device->takeReceivedCommands().size(), 1u);
    EXPECT_EQ(route(), std::nullopt);
    EXPECT_FALSE(subscribedTo(BLECharacteristic::cyclingPowerMeasurement()));
    device->setRefuseControl(false);
    // Another five seconds start another probe, which then waits out both candidates.
    push(6);
    EXPECT_TRUE(subscribedTo(BLECharacteristic::cyclingPowerMeasurement()));
    push(13);
    // By then 20 s and more were pedalled without the remembered word in the packets.
    EXPECT_EQ(route(), CadenceRoute::none);
    const auto capabilities = published();
    ASSERT_EQ(capabilities.size(), 1u);
    EXPECT_EQ(capabilities[0].cadenceRoute, CadenceRoute::none);
    // Giving up the field also takes it out of the capabilities, in the same single publication as
    // the route.
    EXPECT_EQ(capabilities[0].hiddenCadence, std::nullopt);
}

TEST_F(CadenceRouteTest, DetachDuringTheProbeSettlesNothing)
{
    attach(true, false);
    takeEvents();
    push(6);
    EXPECT_TRUE(subscribedTo(BLECharacteristic::cyclingPowerMeasurement()));
    // Taken before detach(), so that the routing of the ended connection can still be examined.
    const auto routing = driver.current();
    driver.detach();
    // Crank cadence comes from the difference between packets, so two are sent to give a listener
    // that was still active something to report.
    device->emitCrank(80, 200);
    device->emitCrank(80, 200);
    clock.advance(10s);
    // The probe's waits have run out by now, yet a detached probe must not record none: it found
    // out nothing about the trainer.
    EXPECT_EQ(routing->live(), std::nullopt);
    EXPECT_TRUE(values(takeEvents(), SensorField::cadence_rpm).empty());
}

TEST_F(CadenceRouteTest, WaitingForARoute)
{
    attach(false, false);
    const auto routing = driver.current();
    // The route is written by hand, so this test covers the waiting alone, without packets or a
    // probe.
    const auto setRoute = [&routing](CadenceRoute r) { routing->withState([r](State &s) { s.route = r; }); };

    auto chosen = launch(driver.cadence(CadenceRoute::cps, routing, {}));
    clock.advance(1s);
    // An undecided route keeps the caller waiting.
    EXPECT_FALSE(chosen.done());
    setRoute(CadenceRoute::cps);
    clock.advance(250ms);
    // The change is noticed within 250 ms, and the wait succeeds because the route is the one
    // asked for.
    EXPECT_TRUE(chosen.value());

    setRoute(CadenceRoute::undeclared);
    auto overtaken = launch(driver.cadence(CadenceRoute::cps, routing, {}));
    setRoute(CadenceRoute::ftms);
    clock.advance(250ms);
    // Another route has been settled, so the wait for crank data ends with false.
    EXPECT_FALSE(overtaken.value());

    setRoute(CadenceRoute::none);
    auto silent = launch(driver.cadence(CadenceRoute::cps, routing, {}));
    // None does not end the wait at once, since a route may still turn up. The wait gives up at 6
    // s exactly: still open at 5.999 s, false one millisecond later.
    clock.advance(5999ms);
    EXPECT_FALSE(silent.done());
    clock.advance(1ms);
    EXPECT_FALSE(silent.value());
}

} // namespace
} // namespace taldo::ble
