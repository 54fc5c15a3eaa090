#pragma once

#include "ble/SensorSlot.h"
#include "core/player/CadenceBand.h"
#include "core/player/Notice.h"
#include "core/player/PlayerState.h"
#include "core/player/Reading.h"
#include "core/program/ProgramStep.h"
#include "core/support/Uuid.h"
#include "session/Channel.h"
#include "session/FailoverView.h"
#include "session/Fuel.h"
#include "session/Metric.h"
#include "session/PowerMatchView.h"
#include "session/PowerSource.h"
#include "session/Primary.h"
#include "session/SensorView.h"
#include "session/TempView.h"
#include "session/TestControl.h"
#include "store/RideRecord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace taldo::session {

// The complete visible state of one ride at one moment, published by the
// session after every tick, drain, command and change. A plain value that
// owns copies of everything it holds: built on the session's thread, read
// on the interface's. Every publication raises `version`.
struct Snapshot {
    core::Uuid rideId;
    store::RideState rideState = store::RideState::ready;
    core::PlayerState player;
    // The step being played and the one after it.
    std::optional<core::ProgramStep> current{};
    std::optional<core::ProgramStep> next{};
    // Seconds left in the current step; absent for a step without a length.
    std::optional<std::int64_t> remaining{};
    // Each metric from its active, fresh source.
    core::Reading reading;
    // The last known value of each metric, whatever its age.
    core::Reading latest;
    // Age in seconds of the newest power value of the slot that stands for power.
    std::optional<double> dataAge_s{};
    // Rolling mean of the arbitrated power, W.
    std::optional<double> power3s{};
    // Mean power of the current step, W.
    std::optional<double> stepAvgW{};
    // W′ balance, J.
    std::optional<double> wbal{};
    std::optional<Fuel> fuel{};
    std::optional<double> distance_m{};
    // m/s; only while the player runs.
    std::optional<double> speed_ms{};
    bool distanceEstimated = false;
    store::ControlMode mode = store::ControlMode::erg;
    // Percent.
    double grade = 0;
    double resistance = 30;
    PowerSource powerSource = PowerSource::trainer;
    // The last command the trainer accepted, in Spanish words.
    std::optional<std::string> effectiveControl{};
    // The last command sent is not the last one accepted.
    bool controlMismatch = false;
    bool maxEffortStep = false;
    std::optional<TestControl> testControl{};
    std::optional<core::CadenceBand> cadenceBand{};
    PowerMatchView powerMatch;
    // Every source of each tile quantity with its value, in cycling order;
    // all three channels present.
    std::map<Channel, std::vector<SourceValue>> channels;
    // Each slot kept only while the source arbiter knows it.
    Primary primary;
    // The slot each metric is taken from; metrics without a source are missing.
    std::map<Metric, ble::SensorSlot> active;
    TempView temps;
    FailoverView failover;
    // An ERG step cannot be driven: the trainer is not connected.
    bool ergBlocked = false;
    // Room temperature typed by the athlete, °C.
    std::optional<double> roomManual{};
    // One view per known slot, in slot order.
    std::vector<SensorView> sensors;
    // The notices of the tick or command behind this publication.
    std::vector<core::Notice> notices;
    // The most recent notice of the ride; it stays after `notices` empties.
    std::optional<core::Notice> lastNotice{};
    // Notices journaled so far: a change means new notices came.
    std::uint64_t noticeSeq = 0;
    std::vector<store::OverlayEvent> overlay;
    // The ride was paused because the clock jumped (sleep or stall).
    bool clockJumped = false;
    std::uint64_t telemetryReceived = 0;
    std::uint64_t telemetryDropped = 0;
    // The current persistence failure; absent while writing works.
    std::optional<std::string> storageError{};
    std::uint64_t version = 0;

    // The slot feeding each tile quantity; a channel without an active source is missing.
    std::map<Channel, ble::SensorSlot> fedBy() const
    {
        std::map<Channel, ble::SensorSlot> out;
        for (const auto &[channel, metric] : {std::pair{Channel::power, Metric::power},
                                              std::pair{Channel::cadence, Metric::cadence},
                                              std::pair{Channel::hr, Metric::hr}})
            if (const auto it = active.find(metric); it != active.end())
                out[channel] = it->second;
        return out;
    }

    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

} // namespace taldo::session
