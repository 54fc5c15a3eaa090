#pragma once

#include "core/support/Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace taldo::session {

enum class MatchState { off, settling, tracking, fallback };

constexpr auto enumNames(MatchState)
{
    return std::array{std::pair{MatchState::off, std::string_view("off")},
                      std::pair{MatchState::settling, std::string_view("settling")},
                      std::pair{MatchState::tracking, std::string_view("tracking")},
                      std::pair{MatchState::fallback, std::string_view("fallback")}};
}

struct MatchParams {
    // W of offset per W of error.
    double kp = 0.2;
    // W added to the integral per W of error per step.
    double ki = 0.1;
    // The largest correction, as a percentage of the target and in W.
    double bound_pct = 15;
    double bound_w = 40;
    // The largest change of the offset per step, in W.
    double rate_w_s = 3;
    // Steps of settling after a target change.
    std::int64_t settle_s = 5;
    // Meter values averaged.
    std::int64_t avg_s = 3;

    static const MatchParams standard;

    friend bool operator==(const MatchParams &, const MatchParams &) = default;
};

inline constexpr MatchParams MatchParams::standard{};

struct MatchOut {
    // The target with the correction applied; absent without a target.
    std::optional<std::int64_t> command{};
    std::int64_t offsetW = 0;
    MatchState state = MatchState::off;

    static const MatchOut off;

    friend bool operator==(const MatchOut &, const MatchOut &) = default;
};

inline constexpr MatchOut MatchOut::off{};

// Corrects the ERG target so that a separate power meter, not the trainer,
// meets it: a proportional-integral loop on the target minus the mean of the
// last meter values, bounded, rate-limited, with anti-windup, settling after
// every target change and falling back to the plain target without a meter
// value. One step per ride tick. A plain value.
class PowerMatch {
public:
    explicit PowerMatch(MatchParams params = MatchParams::standard);

    const MatchParams &params() const { return m_p; }

    MatchOut step(std::optional<std::int64_t> target, std::optional<double> meter, bool active);
    // Forgets everything, the carried share included.
    void clear();
    // The largest correction for a target: the smaller of bound_w and bound_pct of it.
    double bound(double target) const;

private:
    void restart();
    MatchOut out(std::int64_t target, MatchState state) const;

    MatchParams m_p;
    std::vector<double> m_buf;
    double m_integral = 0;
    double m_offset = 0;
    // The last tracked offset as a fraction of its target, carried over to
    // the next target.
    double m_share = 0;
    std::optional<std::int64_t> m_lastTarget;
    std::int64_t m_settle = 0;
};

} // namespace taldo::session
