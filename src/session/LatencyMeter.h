#pragma once

#include "core/support/Record.h"
#include "runtime/Clock.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace taldo::session {

struct LatencyStats {
    // Nearest-rank percentiles of the retained values, in milliseconds.
    double p50 = 0;
    double p95 = 0;
    double p99 = 0;
    // The largest value ever recorded (never below 0).
    double max = 0;
    // Values ever recorded plus every count added.
    std::int64_t count = 0;
    friend bool operator==(const LatencyStats &, const LatencyStats &) = default;
};

// How long each stage of a ride's pipeline takes: the newest `window` values
// per stage, with percentiles on demand. Every member may be called from any
// thread; the lock is held only to add one value or to copy a series out.
class LatencyMeter {
public:
    enum class Stage { uiToState, telemetryToSnapshot, snapshotToFrame, actionToOS, tickJitter, droppedSamples };
    static constexpr std::array<Stage, 6> allCases{Stage::uiToState,  Stage::telemetryToSnapshot,
                                                   Stage::snapshotToFrame, Stage::actionToOS,
                                                   Stage::tickJitter, Stage::droppedSamples};
    static constexpr std::size_t window = 4096;

    void record(Stage stage, runtime::Duration duration);
    // Counts without a value (dropped samples).
    void add(Stage stage, std::int64_t count);

    std::size_t retained(Stage stage) const;
    std::optional<LatencyStats> stats(Stage stage) const;
    // Every stage recorded at least once.
    std::map<Stage, LatencyStats> snapshot() const;

private:
    struct Series {
        std::vector<double> values;
        std::size_t next = 0;
        std::int64_t count = 0;
        double max = 0;
    };
    static LatencyStats statsOf(Series series);

    mutable std::mutex m_mutex;
    std::array<std::optional<Series>, allCases.size()> m_series;
};

constexpr auto enumNames(LatencyMeter::Stage)
{
    using S = LatencyMeter::Stage;
    using P = std::pair<S, std::string_view>;
    return std::array{P{S::uiToState, "uiToState"},   P{S::telemetryToSnapshot, "telemetryToSnapshot"},
                      P{S::snapshotToFrame, "snapshotToFrame"}, P{S::actionToOS, "actionToOS"},
                      P{S::tickJitter, "tickJitter"}, P{S::droppedSamples, "droppedSamples"}};
}

} // namespace taldo::session
