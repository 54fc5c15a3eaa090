/*
 * Builds a set of simulated devices and moves them with an invented rider. startRider() detaches a
 * loop that, once a second, hands the commands the trainer received to SimulatedRider::step() and
 * sends the resulting tick through the devices. The target and the second counter live in the
 * loop's own rider, so each start begins with a fresh one.
 */
#include "app/models/SimulatedDevices.h"

#include "core/support/Rounding.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <cmath>
#include <limits>
#include <random>

namespace taldo::app {

namespace {

using namespace std::chrono_literals;
using taldo::core::blecodec::FTMSCommand;

// The device set is a copy whose shared pointers keep the devices alive; the clock is only
// referenced and must outlive the loop. The first tick goes out before the first sleep.
QCoro::Task<void> ride(SimulatedDevices devices, runtime::Clock &clock, SimulatedRider rider, std::stop_token stop)
{
    while (!stop.stop_requested()) {
        devices.send(rider.step(devices.trainer->takeReceivedCommands()));
        try {
            co_await clock.sleep(1s, stop);
        } catch (const runtime::CancelledError &) {
            // The loop's own check ends it.
        }
    }
}

} // namespace

// Both functions share one engine, also across copies, so the values depend on the order of the
// calls. The same seed gives the same ride only while step() keeps its order of draws.
RiderDraws RiderDraws::random(std::uint64_t seed)
{
    auto engine = std::make_shared<std::mt19937_64>(seed);
    // The upper bound of a real distribution is excluded; the next double
    // above 1.05 lets 1.05 itself be drawn.
    auto factors = std::make_shared<std::uniform_real_distribution<double>>(
        0.95, std::nextafter(1.05, std::numeric_limits<double>::infinity()));
    // An integer distribution includes both ends, so 0 and 10 can be drawn without an adjusted
    // bound.
    auto beats = std::make_shared<std::uniform_int_distribution<std::int64_t>>(0, 10);
    return RiderDraws{[engine, factors] { return (*factors)(*engine); },
                      [engine, beats] { return (*beats)(*engine); }};
}

RiderDraws RiderDraws::random() { return random(std::random_device{}()); }

RiderTick SimulatedRider::step(const std::vector<FTMSCommand> &commands)
{
    // The last power command of the batch wins and other kinds are ignored. Without one the
    // earlier target stays.
    for (const FTMSCommand &command : commands)
        if (const auto *power = std::get_if<FTMSCommand::SetTargetPower>(&command.value))
            m_target = power->watts;

    RiderTick tick;
    // With a target of 200 and a factor of 1.03 the trainer gives 206. The first meter gives 206 /
    // 1.04 + 0.5 = 198.58, floored to 198, and the second 198 * 0.98 = 194.04, rounded to 194.
    const double power = taldo::core::roundHalfAwayFromZero(static_cast<double>(m_target) * m_draws.factor());
    tick.trainerPower = power < 0 ? 0 : taldo::core::saturatingCast(power);
    tick.meterPower = taldo::core::saturatingCast(std::floor(static_cast<double>(tick.trainerPower) / 1.04 + 0.5));
    tick.meterPower2 =
        taldo::core::saturatingCast(taldo::core::roundHalfAwayFromZero(static_cast<double>(tick.meterPower) * 0.98));
    // Kept to 16 bits, as the crank fields are: the counters wrap.
    const auto turns = static_cast<std::uint64_t>(m_second) + 1;
    tick.crankRevs = static_cast<std::uint16_t>(turns);
    // One turn takes 683/1024 s, about 90 turns a minute. At turn 96 the product 65568 wraps to
    // 32, and the 16-bit difference from turn 95 (64885) is still 683.
    tick.crankTime1024 = static_cast<std::uint16_t>(turns * 683);
    // Two separate draws, so the sensors differ: the first gives 136 to 146, the second 130 to
    // 140.
    tick.heartRate = 136 + m_draws.beats();
    tick.heartRate2 = 130 + m_draws.beats();
    tick.room = m_second % 2 == 0;
    ++m_second;
    return tick;
}

SimulatedDevices SimulatedDevices::makeDefault(runtime::Clock &clock)
{
    SimulatedDevices set;
    set.central = std::make_shared<ble::SimulatedCentral>(clock);
    const taldo::core::blecodec::MachineFeature features{{"power", "heart_rate", "resistance_level", "cadence"},
                                                  {"power", "resistance", "simulation"}};
    set.trainer = std::make_shared<ble::SimulatedTrainer>(clock, "Tacx Sim", features,
                                                          taldo::core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
    set.heartRate = std::make_shared<ble::SimulatedHeartRate>(clock, "HR Sim");
    set.heartRate->setBattery(85);
    set.heartRate2 = std::make_shared<ble::SimulatedHeartRate>(clock, "Fenix Sim");
    set.heartRate2->setBattery(60);
    set.powerMeter = std::make_shared<ble::SimulatedPowerMeter>(clock, "Rally Sim", "Garmin", "Rally RS200 Sim");
    set.powerMeter2 = std::make_shared<ble::SimulatedPowerMeter>(clock, "Assioma Sim", "Favero", "Assioma Duo Sim");
    set.powerMeter2->setBattery(72);
    set.core = std::make_shared<ble::SimulatedCore>(clock, "CORE Sim");
    set.core->setBattery(90);
    set.govee = std::make_shared<ble::SimulatedGovee>(clock, "GVH5075 Sim");
    // The central receives the same objects the set keeps, so readings sent through the set come
    // from the devices added here.
    set.central->add(set.trainer);
    set.central->add(set.heartRate);
    set.central->add(set.heartRate2);
    set.central->add(set.powerMeter);
    set.central->add(set.powerMeter2);
    set.central->add(set.core);
    set.central->add(set.govee);
    return set;
}

// The returned source is the caller's means to end the loop. Dropping it without request_stop()
// leaves the rider running.
std::stop_source SimulatedDevices::startRider(runtime::Clock &clock, RiderDraws draws) const
{
    std::stop_source stop;
    runtime::detach(ride(*this, clock, SimulatedRider(std::move(draws)), stop.get_token()), "simulated rider",
                    runtime::lcDevices);
    return stop;
}

void SimulatedDevices::send(const RiderTick &tick) const
{
    trainer->emitReading(tick.trainerPower, 90.0, 32.0, std::nullopt);
    powerMeter->emitReading(tick.meterPower, tick.crankRevs, tick.crankTime1024);
    powerMeter2->emitReading(tick.meterPower2, tick.crankRevs, tick.crankTime1024);
    heartRate->emitReading(tick.heartRate);
    heartRate2->emitReading(tick.heartRate2);
    core->emitReading(37.8, 34.2, 2.1);
    // step() sets this on alternate ticks, so this sensor reports half as often as the others.
    if (tick.room)
        govee->emitReading(21.3, 44.0, 88);
}

} // namespace taldo::app
