/*
 * Holds a ride as plain values and maps it twice: columns() pairs each member with a column of the
 * table, and fields() pairs it with a JSON key. The smaller structs have fields() only, because
 * they sit inside a ride as JSON and have no table of their own. RideRepository reads and writes
 * rides through the column mapping and builds its search for unfinished rides from
 * activeRideStates, so editing that array changes what recovery looks at.
 */
#pragma once

// The one row of table "ride" that describes a ride, with the values it is
// made of. Plain values, copied freely between threads.

#include "core/fit/FitDevice.h"
#include "core/fit/FitLap.h"
#include "core/fit/FitSourceEvent.h"
#include "core/fit/Pause.h"
#include "core/player/PlayerState.h"
#include "core/program/TrainerProgram.h"
#include "core/support/Instant.h"
#include "core/support/Record.h"
#include "core/support/Uuid.h"
#include "store/Columns.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taldo::store {

// A new state also needs a pair in enumNames, a place in allRideStates with its size raised, and a
// place in activeRideStates if the ride is still unfinished then. The compiler does not notice a
// state left out of these lists.
enum class RideState { idle, preparing, ready, running, paused, finishing, savedLocal, syncPending, synced, aborted };
// The unnamed argument only selects the overload for this enum; its value is not used.
constexpr auto enumNames(RideState)
{
    using P = std::pair<RideState, std::string_view>;
    // The array length is deduced from the pairs, so a pair can be added without changing a count.
    return std::array{P{RideState::idle, "idle"},           P{RideState::preparing, "preparing"},
                      P{RideState::ready, "ready"},         P{RideState::running, "running"},
                      P{RideState::paused, "paused"},       P{RideState::finishing, "finishing"},
                      P{RideState::savedLocal, "savedLocal"}, P{RideState::syncPending, "syncPending"},
                      P{RideState::synced, "synced"},       P{RideState::aborted, "aborted"}};
}

// Every state, in declaration order.
constexpr std::array<RideState, 10> allRideStates{RideState::idle,       RideState::preparing, RideState::ready,
                                                  RideState::running,    RideState::paused,    RideState::finishing,
                                                  RideState::savedLocal, RideState::syncPending, RideState::synced,
                                                  RideState::aborted};
// The states of an unfinished ride.
constexpr std::array<RideState, 5> activeRideStates{RideState::preparing, RideState::ready, RideState::running,
                                                    RideState::paused, RideState::finishing};
// Tells whether a ride still counts as unfinished. For example, finishing gives true, while idle,
// savedLocal and aborted give false.
constexpr bool isActive(RideState s)
{
    for (auto a : activeRideStates)
        if (a == s)
            return true;
    return false;
}

// A new mode needs its pair in enumNames below as well.
enum class ControlMode { erg, sim, resistance, free };
constexpr auto enumNames(ControlMode)
{
    using P = std::pair<ControlMode, std::string_view>;
    return std::array{P{ControlMode::erg, "erg"}, P{ControlMode::sim, "sim"}, P{ControlMode::resistance, "resistance"},
                      P{ControlMode::free, "free"}};
}

// One action of the athlete or change of control; `t` in ms since 1970.
struct OverlayEvent {
    std::int64_t t = 0;
    std::string kind;
    // Empty when the action has no step, which differs from step 0.
    std::optional<std::int64_t> step;
    std::optional<double> value;

    // As a template, the body is instantiated only where it is used. The strings are the JSON
    // keys, so renaming one changes how stored text is read.
    template <class Self = OverlayEvent>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("t", &Self::t), field("kind", &Self::kind),
                          field("step", &Self::step), field("value", &Self::value)};
    }
    friend bool operator==(const OverlayEvent &, const OverlayEvent &) = default;
};

// The averages of one program step, kept in the stepAverages list of RideSummary.
struct StepAverage {
    std::int64_t stepIndex = 0;
    // An empty value means there is no average, which is not the same as an average of 0 W.
    std::optional<double> avgPowerW;
    std::optional<std::int64_t> targetW;
    std::optional<double> compliancePct;

    template <class Self = StepAverage>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("stepIndex", &Self::stepIndex), field("avgPowerW", &Self::avgPowerW),
                          field("targetW", &Self::targetW), field("compliancePct", &Self::compliancePct)};
    }
    friend bool operator==(const StepAverage &, const StepAverage &) = default;
};

// The totals of a ride, stored as JSON text in the summary column of its row. Values that may be
// missing are optional, so a ride without heart rate has no avgHr instead of a zero.
struct RideSummary {
    std::int64_t elapsed_s = 0;
    std::optional<double> avgPowerW;
    std::optional<double> avgHr;
    std::optional<double> avgCadence;
    std::optional<double> kj;
    std::vector<StepAverage> stepAverages;
    std::vector<std::int64_t> timeInZones_s;
    std::optional<double> distanceM;

    template <class Self = RideSummary>
    static auto fields()
    {
        using core::json::field;
        using S = Self;
        return std::tuple{field("elapsed_s", &S::elapsed_s),       field("avgPowerW", &S::avgPowerW),
                          field("avgHr", &S::avgHr),               field("avgCadence", &S::avgCadence),
                          field("kj", &S::kj),                     field("stepAverages", &S::stepAverages),
                          field("timeInZones_s", &S::timeInZones_s), field("distanceM", &S::distanceM)};
    }
    friend bool operator==(const RideSummary &, const RideSummary &) = default;
};

struct RideRecord {
    core::Uuid id;
    std::string athleteId;
    // The default is one of the active states, so a record saved without setting its state is
    // found by the search for unfinished rides.
    RideState state = RideState::ready;
    core::TrainerProgram program;
    std::optional<double> ftpUsedW;
    ControlMode mode = ControlMode::erg;
    std::vector<core::FitDevice> devices;
    // Empty until the ride starts. Recovery removes an active ride only if this is empty and no
    // trace of riding is found, and RideRepository::upsert treats a change of it as worth a
    // checkpoint.
    std::optional<std::int64_t> startedAtMs;
    std::int64_t utcOffsetMin = 0;
    std::optional<core::PlayerState> playerState;
    std::vector<core::FitLap> laps;
    std::vector<core::Pause> pauses;
    std::vector<OverlayEvent> overlay;
    // The count as stored with the row. Recovery replaces it in its result with the number of
    // merged samples.
    std::int64_t sampleCount = 0;
    std::optional<std::string> fitPath;
    // Links the ride to an activity. RideRepository::insertUnlessLinked refuses a second ride with
    // the same value, while any number of rides may have none.
    std::optional<std::string> activityId;
    std::optional<core::Instant> uploadedAt;
    std::optional<core::Instant> discardAfter;
    // Active rides are read newest first by this value, so it decides which of several unfinished
    // rides recovery tries first.
    core::Instant updatedAt;
    std::optional<RideSummary> summary;
    std::vector<core::FitSourceEvent> sourceEvents;

    static constexpr std::string_view tableName = "ride";
    // Members marked JsonText are lists or structs kept as JSON in a single column; the others are
    // stored as plain column values. A new member has to be added here and in fields(), and the
    // table needs the column.
    template <class Self = RideRecord>
    static auto columns()
    {
        using sql::column;
        using sql::JsonText;
        using R = Self;
        return std::tuple{column("id", &R::id),
                          column("athleteId", &R::athleteId),
                          column("state", &R::state),
                          column("program", &R::program, JsonText{}),
                          column("ftpUsedW", &R::ftpUsedW),
                          column("mode", &R::mode),
                          column("devices", &R::devices, JsonText{}),
                          column("startedAtMs", &R::startedAtMs),
                          column("utcOffsetMin", &R::utcOffsetMin),
                          column("playerState", &R::playerState, JsonText{}),
                          column("laps", &R::laps, JsonText{}),
                          column("pauses", &R::pauses, JsonText{}),
                          column("overlay", &R::overlay, JsonText{}),
                          column("sampleCount", &R::sampleCount),
                          column("fitPath", &R::fitPath),
                          column("activityId", &R::activityId),
                          column("uploadedAt", &R::uploadedAt),
                          column("discardAfter", &R::discardAfter),
                          column("updatedAt", &R::updatedAt),
                          column("summary", &R::summary, JsonText{}),
                          column("sourceEvents", &R::sourceEvents, JsonText{})};
    }
    // The same 21 members in the same order as columns(), here without JsonText because nested
    // values are already part of the JSON.
    template <class Self = RideRecord>
    static auto fields()
    {
        using core::json::field;
        using R = Self;
        return std::tuple{field("id", &R::id),
                          field("athleteId", &R::athleteId),
                          field("state", &R::state),
                          field("program", &R::program),
                          field("ftpUsedW", &R::ftpUsedW),
                          field("mode", &R::mode),
                          field("devices", &R::devices),
                          field("startedAtMs", &R::startedAtMs),
                          field("utcOffsetMin", &R::utcOffsetMin),
                          field("playerState", &R::playerState),
                          field("laps", &R::laps),
                          field("pauses", &R::pauses),
                          field("overlay", &R::overlay),
                          field("sampleCount", &R::sampleCount),
                          field("fitPath", &R::fitPath),
                          field("activityId", &R::activityId),
                          field("uploadedAt", &R::uploadedAt),
                          field("discardAfter", &R::discardAfter),
                          field("updatedAt", &R::updatedAt),
                          field("summary", &R::summary),
                          field("sourceEvents", &R::sourceEvents)};
    }
    // Compares the members one by one, updatedAt included, so two copies that differ only in their
    // time of update are unequal.
    friend bool operator==(const RideRecord &, const RideRecord &) = default;
};

} // namespace taldo::store

// Each type named here needs its TALDO_RECORD_CODER line in RideRecord.cpp, so the two lists
// change together.
TALDO_COMPILED_RECORD(taldo::store::OverlayEvent);
TALDO_COMPILED_RECORD(taldo::store::StepAverage);
TALDO_COMPILED_RECORD(taldo::store::RideSummary);
TALDO_COMPILED_RECORD(taldo::store::RideRecord);
