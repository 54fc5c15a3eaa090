#pragma once

#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedCore.h"
#include "ble/sim/SimulatedGovee.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedNoCadence.h"
#include "ble/sim/SimulatedPowerMeter.h"
#include "ble/sim/SimulatedTrainer.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/FixedGear.h"
#include "runtime/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::app {

// The random numbers the simulated rider draws: a power factor from 0.95 to
// 1.05 (both included) and a heart-rate offset from 0 to 10 (both included).
// Tests give fixed draws.
struct RiderDraws {
    std::function<double()> factor;
    std::function<std::int64_t()> beats;

    // Uniform draws from one std::mt19937_64.
    static RiderDraws random(std::uint64_t seed);
    static RiderDraws random();
};

// What the simulated devices send in one second of the rider.
struct RiderTick {
    std::int64_t trainerPower = 0;
    std::int64_t meterPower = 0;
    std::int64_t meterPower2 = 0;
    std::uint16_t crankRevs = 0;
    std::uint16_t crankTime1024 = 0;
    std::int64_t heartRate = 0;
    std::int64_t heartRate2 = 0;
    // The room thermometer advertises this second.
    bool room = false;

    friend bool operator==(const RiderTick &, const RiderTick &) = default;
};

// The rider's arithmetic, one second at a time: power follows the last ERG
// target the trainer received (150 W before any), the meters read about 4 %
// and 6 % lower, the crank turns at 61440 / 683 ≈ 89.96 rpm.
class SimulatedRider {
public:
    explicit SimulatedRider(RiderDraws draws) : m_draws(std::move(draws)) {}

    // The values of the current second, given the commands received since
    // the last one; then the next second.
    RiderTick step(const std::vector<core::blecodec::FTMSCommand> &commands);

    std::int64_t second() const { return m_second; }
    std::int64_t target() const { return m_target; }

private:
    RiderDraws m_draws;
    std::int64_t m_second = 0;
    std::int64_t m_target = 150;
};

using FixedGears = std::map<std::string, core::blecodec::FixedGear>;

// The devices of simulation mode: an in-process central holding a trainer,
// two heart-rate straps, two power meters, a body-temperature sensor and a
// room thermometer that only advertises. A value: copies share the devices.
struct SimulatedDevices {
    std::shared_ptr<ble::SimulatedCentral> central;
    std::shared_ptr<ble::SimulatedTrainer> trainer;
    std::shared_ptr<ble::SimulatedHeartRate> heartRate;
    std::shared_ptr<ble::SimulatedHeartRate> heartRate2;
    std::shared_ptr<ble::SimulatedPowerMeter> powerMeter;
    std::shared_ptr<ble::SimulatedPowerMeter> powerMeter2;
    std::shared_ptr<ble::SimulatedCore> core;
    std::shared_ptr<ble::SimulatedGovee> govee;
    // Present: the trainer's cadence reaches the system without the power
    // meters, which then stay unassigned.
    std::optional<ble::SimulatedNoCadence> noCadence;
    // By trainer name.
    FixedGears fixedGears;

    // The default set, every device already added to the central. The clock
    // must outlive the devices.
    static SimulatedDevices makeDefault(runtime::Clock &clock);

    // Starts the rider as a detached task on the calling thread: once a
    // second, on `clock`, it takes the trainer's received commands and makes
    // every device send. Stopping the returned source ends it at its next
    // check, without another emission.
    std::stop_source startRider(runtime::Clock &clock, RiderDraws draws = RiderDraws::random()) const;

    // Sends the values of one second.
    void send(const RiderTick &tick) const;
};

} // namespace taldo::app
