#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace taldo::core {

// One event of a played second, as the player (or the ride session) says it.
// Only the payload of the notice's kind is meaningful; the others stay at
// their defaults, so equality compares the kind and then its payload.
struct Notice {
    enum class Kind {
        step,        // a step began; `index` is its position in the program
        rampFailed,  // the ramp-failure rule ended a ramp; `index` is the step that ran
        cadenceLow,  // `lo`, `hi`: the step's cadence bounds in whole rpm
        cadenceHigh, // as cadenceLow
        spiralOn,
        spiralOff,
        autopause,
        resume,
        trainerLost,
        cadenceBack,
        done,
    };

    Kind kind = Kind::done;
    std::int64_t index = 0;
    std::optional<std::int64_t> lo;
    std::optional<std::int64_t> hi;

    static constexpr Notice step(std::int64_t index) { return {Kind::step, index, {}, {}}; }
    static constexpr Notice rampFailed(std::int64_t step) { return {Kind::rampFailed, step, {}, {}}; }
    static constexpr Notice cadenceLow(std::optional<std::int64_t> lo, std::optional<std::int64_t> hi)
    {
        return {Kind::cadenceLow, 0, lo, hi};
    }
    static constexpr Notice cadenceHigh(std::optional<std::int64_t> lo, std::optional<std::int64_t> hi)
    {
        return {Kind::cadenceHigh, 0, lo, hi};
    }
    static constexpr Notice spiralOn() { return {Kind::spiralOn, 0, {}, {}}; }
    static constexpr Notice spiralOff() { return {Kind::spiralOff, 0, {}, {}}; }
    static constexpr Notice autopause() { return {Kind::autopause, 0, {}, {}}; }
    static constexpr Notice resume() { return {Kind::resume, 0, {}, {}}; }
    static constexpr Notice trainerLost() { return {Kind::trainerLost, 0, {}, {}}; }
    static constexpr Notice cadenceBack() { return {Kind::cadenceBack, 0, {}, {}}; }
    static constexpr Notice done() { return {Kind::done, 0, {}, {}}; }

    friend bool operator==(const Notice &, const Notice &) = default;
};

constexpr auto enumNames(Notice::Kind)
{
    using K = Notice::Kind;
    using P = std::pair<K, std::string_view>;
    return std::array{P{K::step, "step"},           P{K::rampFailed, "rampFailed"},   P{K::cadenceLow, "cadenceLow"},
                      P{K::cadenceHigh, "cadenceHigh"}, P{K::spiralOn, "spiralOn"},   P{K::spiralOff, "spiralOff"},
                      P{K::autopause, "autopause"}, P{K::resume, "resume"},           P{K::trainerLost, "trainerLost"},
                      P{K::cadenceBack, "cadenceBack"}, P{K::done, "done"}};
}

} // namespace taldo::core
