#pragma once

#include "core/support/Record.h"
#include "session/Candidate.h"
#include "session/Metric.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taldo::session {

// Why a metric's active source changed.
enum class Reason { initial, stale, disconnected, recovered, added, preference };

constexpr auto enumNames(Reason)
{
    return std::array{std::pair{Reason::initial, std::string_view("initial")},
                      std::pair{Reason::stale, std::string_view("stale")},
                      std::pair{Reason::disconnected, std::string_view("disconnected")},
                      std::pair{Reason::recovered, std::string_view("recovered")},
                      std::pair{Reason::added, std::string_view("added")},
                      std::pair{Reason::preference, std::string_view("preference")}};
}

struct FailoverParams {
    // Freshness window of each metric in seconds; a missing metric uses its
    // default (power 3, cadence 3, hr 5, speed 3).
    std::map<Metric, double> stale_s{{Metric::power, 3}, {Metric::cadence, 3}, {Metric::hr, 5}, {Metric::speed, 3}};
    // How long a better-ranked source must stay live before it takes over.
    double hold_s = 10;

    friend bool operator==(const FailoverParams &, const FailoverParams &) = default;
};

// One change of a metric's active source; `at` in seconds since the
// arbiter's origin.
struct Switch {
    Metric metric = Metric::power;
    std::optional<std::string> from{};
    std::optional<std::string> to{};
    double at = 0;
    Reason reason = Reason::initial;

    friend bool operator==(const Switch &, const Switch &) = default;
};

// Connected, with a value no older than `stale` seconds at `now`.
bool isLive(const Candidate &candidate, double now, double stale);
// The ids of `now` that also occur in `before`, in their order, equal `before`.
bool keepsOrder(const std::vector<std::string> &before, const std::vector<std::string> &now);

// Chooses, once per tick and separately for each metric, the active source
// among ranked candidates: it keeps the active source while it is live,
// leaves it at once when it goes stale or disconnects, and returns to a
// better-ranked source after it has been live for the hold time (at once when
// the ranking itself changed). A plain value; every time is handed in.
class Failover {
public:
    explicit Failover(FailoverParams params = {});

    // Steps power, cadence, hr and speed in this order; a metric missing from
    // `candidates` has none. Returns the switches made (at most one per
    // metric), also appended to the log.
    std::vector<Switch> step(double now, const Candidates &candidates);
    std::optional<std::string> active(Metric metric) const;
    // Back to the state at creation, parameters kept.
    void reset();

    const FailoverParams &params() const { return m_p; }
    // Every switch since creation or the last reset, oldest first.
    const std::vector<Switch> &log() const { return m_log; }

private:
    struct MetricState {
        std::optional<std::string> active;
        // The candidate ids of the previous step; absent before the first.
        std::optional<std::vector<std::string>> order;
        // Since when each candidate that is live now has been live.
        std::map<std::string, double> liveSince;
        std::set<std::string> used;
        // The log holds a switch of this metric.
        bool switched = false;
    };

    std::optional<Switch> stepMetric(Metric metric, double now, const std::vector<Candidate> &cands);
    double staleFor(Metric metric) const;

    FailoverParams m_p;
    std::map<Metric, MetricState> m_state;
    std::vector<Switch> m_log;
};

} // namespace taldo::session
