/*
 * Takes the trainer driver through attach, telemetry, commands, lost control and detach against
 * simulated trainers. An attach reads what the machine offers, subscribes to its data and, where
 * there is a control point, sets up a command queue. The first command through a fresh queue is
 * preceded by a request for control and a start, and the command lists expected here count on
 * that. Bike data packets come back out as telemetry events, and the first cadence also settles a
 * route that is published with the capabilities. One driver serves a whole test, so a second
 * attach replaces the first while learned quirks stay.
 */
#include "ble/drivers/TrainerDriver.h"

#include "DriverFixture.h"
#include "ble/sim/SimulatedTrainer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::ControlResult;
using core::blecodec::FTMS;
using core::blecodec::FTMSCommand;
using core::blecodec::MachineFeature;
using core::blecodec::MachineStatus;
using core::blecodec::Simulation;
using core::blecodec::ValueRange;
using drivertest::Bytes;
using drivertest::launch;
using Push = SimulatedPeripheral::Push;

const MachineFeature kFeatures{{"power", "cadence", "heart_rate"}, {"power", "resistance", "simulation", "spin_down"}};

struct TrainerDriverTest : drivertest::DriverFixture {
    TrainerDriver &driver =
        makeDriver<TrainerDriver>(SensorSlot::trainer, sink, clock, 2s, 3s, CadenceProbeTiming{});

    // Returns a connected trainer that is not yet attached, so a test can still change its ranges
    // or its behaviour first. With `resistanceWide` false it refuses the wide resistance form and
    // accepts only the one-byte one.
    std::shared_ptr<SimulatedTrainer> trainer(ValueRange power = {0, 2000, 1}, bool resistanceWide = true,
                                              bool cyclingPower = false)
    {
        auto device = makeDevice<SimulatedTrainer>(clock, "Trainer", kFeatures, power, resistanceWide, cyclingPower,
                                                   false);
        runtime::syncWait(device->connect({}));
        return device;
    }
    Capabilities attach(const std::shared_ptr<PeripheralLink> &link)
    {
        return runtime::syncWait(driver.attach(link, {}));
    }
    // Waits for the answer, so it suits only commands the simulated trainer answers by itself; an
    // empty result means the driver had no queue to send through. A command whose answer the test
    // supplies has to go through `launch`.
    std::optional<ControlResult> perform(TrainerCommand command)
    {
        return runtime::syncWait(driver.perform(command));
    }
    // An FTMS table on a bare peripheral: Indoor Bike Data unless left out,
    // and the optional parts.
    std::shared_ptr<SimulatedPeripheral> fitnessMachine(bool bikeData, bool controlPoint, bool featureReadable,
                                                        bool cyclingPower)
    {
        auto device = bare();
        const auto &ftms = BLEService::ftms();
        device->setValue(featureReadable ? std::optional(SimulatedTrainer::encodeFeature(kFeatures)) : std::nullopt,
                         ftms, BLECharacteristic::fitnessMachineFeature());
        if (bikeData)
            device->setValue(std::nullopt, ftms, BLECharacteristic::indoorBikeData(), Push::notify);
        if (controlPoint)
            device->setValue(std::nullopt, ftms, BLECharacteristic::controlPoint(), Push::indicate);
        if (cyclingPower)
            device->setValue(std::nullopt, BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
                             Push::notify);
        return device;
    }
};

// The arguments are plain bools in the order of the assignments below, so swapping two compiles
// and quietly changes what a row expects.
Capabilities flags(bool erg, bool resistance, bool simulation, bool spinDown, bool cadence, bool power,
                   bool heartRate)
{
    Capabilities c;
    c.erg = erg;
    c.resistance = resistance;
    c.simulation = simulation;
    c.spinDown = spinDown;
    c.cadence = cadence;
    c.power = power;
    c.heartRate = heartRate;
    return c;
}

// Leaves out names, ranges, quirks and cadence route, so a test can compare what a machine can do
// without spelling out the rest.
bool sameFlags(const Capabilities &a, const Capabilities &b)
{
    return a.erg == b.erg && a.resistance == b.resistance && a.simulation == b.simulation &&
           a.spinDown == b.spinDown && a.cadence == b.cadence && a.power == b.power && a.heartRate == b.heartRate;
}

TEST_F(TrainerDriverTest, AFullTrainerIsDescribedByItsFeaturesAndRanges)
{
    auto device = trainer({0, 800, 1});
    const auto capabilities = attach(device);
    EXPECT_TRUE(sameFlags(capabilities, flags(true, true, true, true, true, true, true)));
    EXPECT_EQ(capabilities.manufacturer, "TALDO");
    EXPECT_EQ(capabilities.model, "Simulated Zidezed");
    EXPECT_EQ(capabilities.powerRange, (ValueRange{0, 800, 1}));
    EXPECT_EQ(capabilities.resistanceRange, (ValueRange{0, 25, 0.1}));
    // No route yet: one is chosen only when a packet with cadence arrives.
    EXPECT_EQ(capabilities.cadenceRoute, std::nullopt);
    EXPECT_TRUE(driver.hasQueue());
    EXPECT_EQ(driver.capabilities(), capabilities);
}

TEST_F(TrainerDriverTest, CapabilitiesOfIncompleteTrainers)
{
    struct Row {
        std::string name;
        bool controlPoint;
        bool featureReadable;
        bool cyclingPower;
        Capabilities expected;
    };
    // An unread feature set claims no control ability even though the control point gives a queue;
    // power is then known only from the cycling power service. Without a control point the
    // measured values remain and the four control flags fall away. That row must stay last,
    // because the commands after the loop need the driver to be without a queue.
    const Row rows[] = {
        {"feature unread, with cycling power", true, false, true, flags(false, false, false, false, false, true, false)},
        {"feature unread, without cycling power", true, false, false, flags(false, false, false, false, false, false, false)},
        {"no control point", false, true, false, flags(false, false, false, false, true, true, true)},
    };
    for (const auto &row : rows) {
        const auto capabilities = attach(fitnessMachine(true, row.controlPoint, row.featureReadable, row.cyclingPower));
        EXPECT_TRUE(sameFlags(capabilities, row.expected)) << row.name;
        EXPECT_EQ(driver.hasQueue(), row.controlPoint) << row.name;
    }
    // Without a queue nothing is sent and nothing answers.
    const TrainerCommand commands[] = {TrainerCommand::setPower(200), TrainerCommand::setResistance(20),
                                       TrainerCommand::setSimulation(Simulation{}), TrainerCommand::stop(),
                                       TrainerCommand::spinDown(), TrainerCommand::requestControl()};
    for (const auto &command : commands)
        EXPECT_EQ(perform(command), std::nullopt);
    EXPECT_TRUE(only<DeviceEvent::CommandResult>(takeEvents()).empty());
}

TEST_F(TrainerDriverTest, ATrainerWithOnlyCyclingPowerIsReadOnly)
{
    auto device = bare();
    device->setValue(std::nullopt, BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
                     Push::notify);
    const auto capabilities = attach(device);
    EXPECT_TRUE(sameFlags(capabilities, flags(false, false, false, false, false, true, false)));
    EXPECT_FALSE(driver.hasQueue());
    EXPECT_EQ(driver.current(), nullptr);
    // Flags 0x0020 announce crank data after the power, 0x00C8 or 200 W. The counter goes from 10
    // to 11 while the event time goes from 0x0400 to 0x0800, 1024 ticks of 1/1024 s. One turn in
    // one second is 60 rpm; the first packet has nothing to compare with, so only one cadence
    // comes out.
    device->emitRaw(BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
                    {0x20, 0x00, 0xC8, 0x00, 0x0A, 0x00, 0x00, 0x04});
    device->emitRaw(BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
                    {0x20, 0x00, 0xC8, 0x00, 0x0B, 0x00, 0x00, 0x08});
    const auto events = takeEvents();
    EXPECT_EQ(values(events, SensorField::power_w), (std::vector<double>{200, 200}));
    EXPECT_EQ(values(events, SensorField::cadence_rpm), (std::vector<double>{60}));
    EXPECT_EQ(perform(TrainerCommand::setPower(200)), std::nullopt);
}

TEST_F(TrainerDriverTest, MissingServiceOrBikeDataFailsTheAttach)
{
    auto neither = bare("Maker", "Model");
    EXPECT_EQ(drivertest::bleErrorOf([&] { attach(neither); }), BLEError::missingService(BLEService::ftms()));
    auto powerWithoutMeasurement = bare();
    // A cycling power service without its measurement characteristic is no fallback, so the error
    // is the same as with neither service.
    powerWithoutMeasurement->setValue(std::nullopt, BLEService::cyclingPower(), BLEUUID(0x2A65));
    EXPECT_EQ(drivertest::bleErrorOf([&] { attach(powerWithoutMeasurement); }),
              BLEError::missingService(BLEService::ftms()));
    // Once the fitness machine service is found, missing bike data ends the attach; the cycling
    // power measurement also present is not used instead.
    EXPECT_EQ(drivertest::bleErrorOf([&] { attach(fitnessMachine(false, true, true, true)); }),
              BLEError::missingCharacteristic(BLECharacteristic::indoorBikeData()));
    EXPECT_FALSE(driver.hasQueue());
    EXPECT_EQ(driver.current(), nullptr);
}

TEST_F(TrainerDriverTest, OnePacketPublishesPowerCadenceSpeedHeartRateThenCapabilities)
{
    attach(trainer());
    takeEvents();
    const auto before = clock.now();
    // The trainer was handed straight to `attach`, so it is fetched back from the fixture's list,
    // where it is the last one made.
    auto device = std::static_pointer_cast<SimulatedTrainer>(devices.back());
    device->emitReading(200, 85, 30, 72);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(fields(events), (std::vector<SensorField>{SensorField::power_w, SensorField::cadence_rpm,
                                                        SensorField::speed_kmh, SensorField::hr_bpm}));
    EXPECT_EQ(values(events, SensorField::cadence_rpm), (std::vector<double>{85}));
    EXPECT_EQ(events[0].as<DeviceEvent::Telemetry>()->at, before);
    // Capabilities come fifth, after the packet's telemetry, because the cadence in it has just
    // settled the route.
    const auto *published = events[4].as<DeviceEvent::Capabilities>();
    ASSERT_TRUE(published);
    EXPECT_EQ(published->capabilities.cadenceRoute, CadenceRoute::ftms);
    EXPECT_TRUE(published->capabilities.cadence);
    EXPECT_EQ(driver.liveRoute(), (CadenceRouting::Live{CadenceRoute::ftms, std::nullopt}));

    // Negative power as 0, no power at all, a heart rate of 0, a declared 0 on route ftms.
    device->emitReading(-3, 0, 30, 0);
    device->emitReading(std::nullopt, 80, std::nullopt, std::nullopt);
    // The first reading gives power 0 and cadence 0 but no heart rate; the second adds only
    // cadence 80. The route is unchanged, so capabilities are not published again.
    const auto more = takeEvents();
    EXPECT_EQ(values(more, SensorField::power_w), (std::vector<double>{0}));
    EXPECT_EQ(values(more, SensorField::cadence_rpm), (std::vector<double>{0, 80}));
    EXPECT_TRUE(values(more, SensorField::hr_bpm).empty());
    EXPECT_TRUE(only<DeviceEvent::Capabilities>(more).empty());
    // Bad input never ends the loop.
    device->emitRaw(BLEService::ftms(), BLECharacteristic::indoorBikeData(), {0x01});
    // The packet before this is one byte, too short for the two-byte flags field. Power from the
    // next packet shows that the reading loop is still going.
    device->emitReading(100, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(values(takeEvents(), SensorField::power_w), (std::vector<double>{100}));
}

TEST_F(TrainerDriverTest, CommandsAreClampedAndScaledToTheTrainersRanges)
{
    auto device = trainer({25, 800, 1});
    device->setResistanceRange({0, 20, 0.1});
    attach(device);
    // 1000 and 10 W are held to the range 25 to 800. Resistance is a percentage of the trainer's
    // range: 50 of 0 to 20 gives 10, while 150 and -10 are held to 100 and 0 and give 20 and 0.
    // Control and start go out once, ahead of the first command, so eight commands make ten
    // transactions.
    EXPECT_EQ(perform(TrainerCommand::setPower(1000)), ControlResult::success);
    EXPECT_EQ(perform(TrainerCommand::setPower(10)), ControlResult::success);
    EXPECT_EQ(perform(TrainerCommand::setResistance(50)), ControlResult::success);
    EXPECT_EQ(perform(TrainerCommand::setResistance(150)), ControlResult::success);
    EXPECT_EQ(perform(TrainerCommand::setResistance(-10)), ControlResult::success);
    EXPECT_EQ(perform(TrainerCommand::setSimulation(Simulation{0, 4.5, 0.004, 0.51})), ControlResult::success);
    EXPECT_EQ(perform(TrainerCommand::spinDown()), ControlResult::success);
    EXPECT_EQ(perform(TrainerCommand::stop()), ControlResult::success);
    EXPECT_EQ(device->takeReceivedCommands(),
              (std::vector<FTMSCommand>{FTMSCommand::requestControl(), FTMSCommand::start(),
                                        FTMSCommand::setTargetPower(800), FTMSCommand::setTargetPower(25),
                                        FTMSCommand::setTargetResistance(10, true),
                                        FTMSCommand::setTargetResistance(20, true),
                                        FTMSCommand::setTargetResistance(0, true),
                                        FTMSCommand::setSimulation(Simulation{0, 4.5, 0.004, 0.51}),
                                        FTMSCommand::spinDown(), FTMSCommand::stop()}));
    // One commandResult per transaction, the request for control and the start included.
    EXPECT_EQ(only<DeviceEvent::CommandResult>(takeEvents()).size(), 10u);
}

TEST_F(TrainerDriverTest, ResistanceLevels)
{
    // With no range to scale to, the percentage itself is the level, rounded to one decimal, and
    // NaN becomes 0.
    auto unranged = fitnessMachine(true, true, true, false);
    attach(unranged);
    EXPECT_EQ(driver.resistanceLevel(50), 50.0);
    EXPECT_EQ(driver.resistanceLevel(33.33), 33.3);
    EXPECT_EQ(driver.resistanceLevel(std::nan("")), 0.0);
    auto ranged = trainer();
    ranged->setResistanceRange({0, 20, 0.1});
    attach(ranged);
    EXPECT_EQ(driver.resistanceLevel(50), 10.0);
    EXPECT_EQ(driver.resistanceLevel(150), 20.0);
    EXPECT_EQ(driver.resistanceLevel(-10), 0.0);
}

TEST_F(TrainerDriverTest, ATrainerThatRefusesTheWideResistanceFormIsLearned)
{
    auto device = trainer({0, 2000, 1}, false);
    attach(device);
    takeEvents();
    // 40 percent of the range 0 to 25 is level 10. The wide form is refused, the same level goes
    // out again in one byte, and the caller sees only the final success.
    EXPECT_EQ(perform(TrainerCommand::setResistance(40)), ControlResult::success);
    EXPECT_EQ(device->takeReceivedCommands(),
              (std::vector<FTMSCommand>{FTMSCommand::requestControl(), FTMSCommand::start(),
                                        FTMSCommand::setTargetResistance(10, true),
                                        FTMSCommand::setTargetResistance(10, false)}));
    const auto published = only<DeviceEvent::Capabilities>(takeEvents());
    ASSERT_EQ(published.size(), 1u);
    EXPECT_TRUE(published[0].capabilities.quirks.contains("resistance_uint8"));
    EXPECT_TRUE(driver.resistanceUInt8());

    // 80 percent of 25 is 20, now sent in one byte at once. The queue still holds control, so no
    // request or start comes before it.
    EXPECT_EQ(perform(TrainerCommand::setResistance(80)), ControlResult::success);
    EXPECT_EQ(device->takeReceivedCommands(), (std::vector<FTMSCommand>{FTMSCommand::setTargetResistance(20, false)}));
    // A refusal of the one-byte form is the answer as it is.
    device->setIgnoreNextResponses(1);
    // The trainer's own answer is held back, so the command is launched and left waiting. The raw
    // answer is response code 0x80, opcode 0x04 for target resistance and result 0x03, invalid
    // parameter.
    auto refused = launch(driver.perform(TrainerCommand::setResistance(20)));
    device->emitRaw(BLEService::ftms(), BLECharacteristic::controlPoint(), {0x80, 0x04, 0x03});
    EXPECT_EQ(refused.value(), ControlResult::invalidParameter);
    EXPECT_EQ(device->takeReceivedCommands().size(), 1u);

    // The flag outlives the attachment.
    attach(device);
    EXPECT_TRUE(driver.capabilities()->quirks.contains("resistance_uint8"));
    EXPECT_EQ(perform(TrainerCommand::setResistance(40)), ControlResult::success);
    EXPECT_EQ(device->takeReceivedCommands().back(), FTMSCommand::setTargetResistance(10, false));
}

TEST_F(TrainerDriverTest, RequestControlIsFollowedByStartOnlyWhenGranted)
{
    auto device = trainer();
    attach(device);
    device->setRefuseControl(true);
    EXPECT_EQ(perform(TrainerCommand::requestControl()), ControlResult::notPermitted);
    EXPECT_EQ(device->takeReceivedCommands(), (std::vector<FTMSCommand>{FTMSCommand::requestControl()}));
    device->setRefuseControl(false);
    EXPECT_EQ(perform(TrainerCommand::requestControl()), ControlResult::success);
    EXPECT_EQ(device->takeReceivedCommands(),
              (std::vector<FTMSCommand>{FTMSCommand::requestControl(), FTMSCommand::start()}));
}

TEST_F(TrainerDriverTest, LostControlOrAResetDisarmsTheQueue)
{
    auto device = trainer();
    attach(device);
    EXPECT_EQ(perform(TrainerCommand::setPower(200)), ControlResult::success);
    takeEvents();
    // 0x04 reports a start by the user; 0xFF reports control lost, after which the queue must ask
    // for control and start again before the next target.
    device->emitStatus({0x04});
    device->emitStatus({0xFF});
    const auto statuses = only<DeviceEvent::MachineStatus>(takeEvents());
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_TRUE(statuses[1].status.is<MachineStatus::ControlLost>());
    device->takeReceivedCommands();
    EXPECT_EQ(perform(TrainerCommand::setPower(210)), ControlResult::success);
    EXPECT_EQ(device->takeReceivedCommands(),
              (std::vector<FTMSCommand>{FTMSCommand::requestControl(), FTMSCommand::start(),
                                        FTMSCommand::setTargetPower(210)}));
    device->emitStatus({0x01});
    clock.advance(0s);
    EXPECT_EQ(perform(TrainerCommand::setPower(220)), ControlResult::success);
    // 0x01 is a reset and has the same effect as losing control: request, start and target make
    // three.
    EXPECT_EQ(device->takeReceivedCommands().size(), 3u);
    // Other statuses leave control as it is.
    device->emitStatus({0x02});
    clock.advance(0s);
    EXPECT_EQ(perform(TrainerCommand::setPower(230)), ControlResult::success);
    EXPECT_EQ(device->takeReceivedCommands().size(), 1u);
}

TEST_F(TrainerDriverTest, AReattachLeavesOneSetOfLoopsAndDetachSilencesThem)
{
    auto device = trainer();
    attach(device);
    // Kept so that the old attachment's routing state can be examined after the second attach has
    // replaced it.
    const auto first = driver.current();
    attach(device);
    clock.advance(0s);
    EXPECT_TRUE(first->withState([](const CadenceRouting::State &s) { return s.closed; }));
    EXPECT_NE(driver.current(), first);
    // A subscription left over from the first attach would deliver each packet twice, and the
    // power check below would see two values.
    EXPECT_EQ(device->subscriberCount(BLEService::ftms(), BLECharacteristic::indoorBikeData()), 1);
    EXPECT_EQ(device->subscriberCount(BLEService::ftms(), BLECharacteristic::controlPoint()), 1);
    takeEvents();
    device->emitReading(150, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(values(takeEvents(), SensorField::power_w), (std::vector<double>{150}));

    driver.detach();
    EXPECT_EQ(driver.current(), nullptr);
    EXPECT_FALSE(driver.hasQueue());
    device->emitReading(150, 80, 30, 70);
    device->emitStatus({0x04});
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(perform(TrainerCommand::setPower(100)), std::nullopt);
}

TEST_F(TrainerDriverTest, ALinkFailureFailsTheAttachAndLeavesNothingRunning)
{
    auto device = trainer();
    attach(device);
    // The control point subscription never completes, so the attach stalls midway and the stop
    // token has to end it. `launch` returns while it hangs, where waiting for it would block the
    // test.
    device->setHangingSubscriptions({BLECharacteristic::controlPoint()});
    std::stop_source stop;
    auto attempt = launch(driver.attach(device, stop.get_token()));
    stop.request_stop();
    ASSERT_TRUE(attempt.done());
    EXPECT_TRUE(attempt.error());
    clock.advance(0s);
    // Zero covers both the earlier attachment, which the new attempt replaced, and whatever the
    // aborted attempt had already subscribed.
    EXPECT_EQ(device->subscriberCount(BLEService::ftms(), BLECharacteristic::indoorBikeData()), 0);
    EXPECT_FALSE(driver.hasQueue());
    device->simulateDrop();
    EXPECT_EQ(drivertest::bleErrorOf([&] { attach(device); }), BLEError::notConnected());
}

} // namespace
} // namespace taldo::ble
