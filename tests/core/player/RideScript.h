#pragma once

// Scripted rides for the session player's tests: steps, readings and a ride
// that plays one second per call from a fixed start time.

#include "core/player/SessionPlayer.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace taldo::core {

// Readable notices in test failures.
inline void PrintTo(const Notice &n, std::ostream *os)
{
    *os << toString(n.kind);
    if (n.kind == Notice::Kind::step || n.kind == Notice::Kind::rampFailed)
        *os << "(" << n.index << ")";
    if (n.kind == Notice::Kind::cadenceLow || n.kind == Notice::Kind::cadenceHigh)
        *os << "(" << (n.lo ? std::to_string(*n.lo) : "-") << ", " << (n.hi ? std::to_string(*n.hi) : "-") << ")";
}

} // namespace taldo::core

namespace taldo::core::testing {

constexpr std::int64_t kT0 = 1'765'000'000'000;

inline ProgramStep ergStep(std::int64_t index, std::optional<double> duration, std::int64_t watts)
{
    ProgramStep s;
    s.index = index;
    s.kind = "work";
    s.duration_s = duration;
    s.control = Control::erg;
    s.erg_w = watts;
    return s;
}

inline ProgramStep freeStep(std::int64_t index, std::optional<double> duration)
{
    ProgramStep s;
    s.index = index;
    s.kind = "free";
    s.duration_s = duration;
    s.control = Control::free;
    return s;
}

inline ProgramStep rampStep(std::int64_t index, double duration, std::int64_t from, std::int64_t to)
{
    auto s = ergStep(index, duration, from);
    s.ramp_to_w = to;
    return s;
}

inline Reading riding(std::optional<std::int64_t> power, std::optional<std::int64_t> cadence = 90)
{
    Reading r;
    r.power_w = power;
    r.cadence_rpm = cadence;
    return r;
}

inline Reading stopped() { return riding(0, 0); }

struct Ride {
    SessionPlayer player;
    std::int64_t t = kT0;

    explicit Ride(std::vector<ProgramStep> steps, LiveRules rules = LiveRules::defaults(),
                  std::optional<RoadParams> road = std::nullopt)
        : player(std::move(steps), rules, road)
    {
        player.start(t);
    }

    // Plays one second and moves the clock on.
    std::vector<Notice> second(const Reading &r)
    {
        auto notices = player.tick(t, r);
        t += 1000;
        return notices;
    }

    // Plays n seconds of the same reading; returns every notice in order.
    std::vector<Notice> seconds(int n, const Reading &r)
    {
        std::vector<Notice> all;
        for (int i = 0; i < n; ++i)
            for (auto &notice : second(r))
                all.push_back(notice);
        return all;
    }

    const PlayerState &state() const { return player.state(); }
};

using Notices = std::vector<Notice>;

} // namespace taldo::core::testing
