#pragma once

// The content of every workout: an ordered list of steps and one-level
// repeats. Plain values; nothing here checks limits (StructureValidator does).
//
// JSON: a structure is a bare array of items; a step is an object with its
// field names as keys; a repeat is {"repeat": {"times": n, "steps": [...]}}.
// An element with a "repeat" key is a repeat whatever else it holds; the
// elements of "steps" are read as steps only, so repeats cannot nest.

#include "core/support/Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace taldo::core {

enum class StepKind { warmup, work, rest, cooldown, free };
constexpr auto enumNames(StepKind)
{
    using P = std::pair<StepKind, std::string_view>;
    return std::array{P{StepKind::warmup, "warmup"}, P{StepKind::work, "work"}, P{StepKind::rest, "rest"},
                      P{StepKind::cooldown, "cooldown"}, P{StepKind::free, "free"}};
}

enum class TargetType { power, pace, hr, css, rpe };
constexpr auto enumNames(TargetType)
{
    using P = std::pair<TargetType, std::string_view>;
    return std::array{P{TargetType::power, "power"}, P{TargetType::pace, "pace"}, P{TargetType::hr, "hr"},
                      P{TargetType::css, "css"}, P{TargetType::rpe, "rpe"}};
}

// How the trainer is driven: held at the step's power, or left to the rider.
enum class Control { erg, free };
constexpr auto enumNames(Control)
{
    using P = std::pair<Control, std::string_view>;
    return std::array{P{Control::erg, "erg"}, P{Control::free, "free"}};
}

// An intensity target; `unit` is one of the codes of StructureValidator::unitsByType
// ("w", "pct_ftp", "bpm", ...). Percentages are percents: 95 means 95 %.
struct Target {
    TargetType type = TargetType::power;
    double lo = 0;
    double hi = 0;
    std::string unit{};

    template <class Self = Target>
    static auto fields()
    {
        return std::tuple{json::field("type", &Self::type), json::field("lo", &Self::lo),
                          json::field("hi", &Self::hi), json::field("unit", &Self::unit)};
    }
    friend bool operator==(const Target &, const Target &) = default;
};

// Power moving linearly from `from` to `to` over the step, in the unit of the
// step's power target.
struct Ramp {
    double from = 0;
    double to = 0;

    template <class Self = Ramp>
    static auto fields() { return std::tuple{json::field("from", &Self::from), json::field("to", &Self::to)}; }
    friend bool operator==(const Ramp &, const Ramp &) = default;
};

// Cadence band in rpm.
struct CadenceRange {
    double lo = 0;
    double hi = 0;

    template <class Self = CadenceRange>
    static auto fields() { return std::tuple{json::field("lo", &Self::lo), json::field("hi", &Self::hi)}; }
    friend bool operator==(const CadenceRange &, const CadenceRange &) = default;
};

struct LocalStep {
    StepKind kind = StepKind::work;
    std::optional<double> duration_s{};
    std::optional<double> distance_m{};
    std::optional<Target> target{};
    std::optional<Ramp> ramp{};
    std::optional<CadenceRange> cadence{};
    std::optional<std::string> name{};
    std::optional<std::string> notes{};
    std::optional<Control> control{};

    template <class Self = LocalStep>
    static auto fields()
    {
        return std::tuple{json::field("kind", &Self::kind),         json::field("duration_s", &Self::duration_s),
                          json::field("distance_m", &Self::distance_m), json::field("target", &Self::target),
                          json::field("ramp", &Self::ramp),         json::field("cadence", &Self::cadence),
                          json::field("name", &Self::name),         json::field("notes", &Self::notes),
                          json::field("control", &Self::control)};
    }
    friend bool operator==(const LocalStep &, const LocalStep &) = default;
};

// The payload of a repeat item: `steps` played in order, `times` times.
struct Repeat {
    std::int64_t times = 1;
    std::vector<LocalStep> steps{};

    template <class Self = Repeat>
    static auto fields() { return std::tuple{json::field("times", &Self::times), json::field("steps", &Self::steps)}; }
    friend bool operator==(const Repeat &, const Repeat &) = default;
};

// One element of a structure: a step or a repeat of plain steps.
struct LocalItem {
    std::variant<LocalStep, Repeat> value;

    static LocalItem step(LocalStep s) { return {std::move(s)}; }
    static LocalItem repeat(std::int64_t times, std::vector<LocalStep> steps) { return {Repeat{times, std::move(steps)}}; }

    bool isRepeat() const { return std::holds_alternative<Repeat>(value); }
    // The step, or null for a repeat.
    const LocalStep *asStep() const { return std::get_if<LocalStep>(&value); }
    LocalStep *asStep() { return std::get_if<LocalStep>(&value); }
    // The repeat, or null for a step.
    const Repeat *asRepeat() const { return std::get_if<Repeat>(&value); }
    Repeat *asRepeat() { return std::get_if<Repeat>(&value); }

    friend bool operator==(const LocalItem &, const LocalItem &) = default;
};

struct LocalStructure {
    std::vector<LocalItem> items{};

    friend bool operator==(const LocalStructure &, const LocalStructure &) = default;
};

namespace json {

template <>
struct Coder<LocalItem> {
    static constexpr std::string_view kind = "object";
    LocalItem decode(const Json &j) const;
    Json encode(const LocalItem &item) const;
};

// A structure is written as the bare array of its items.
template <>
struct Coder<LocalStructure> {
    static constexpr std::string_view kind = "array";
    LocalStructure decode(const Json &j) const;
    Json encode(const LocalStructure &s) const;
};

} // namespace json
} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::Target);
TALDO_COMPILED_RECORD(taldo::core::Ramp);
TALDO_COMPILED_RECORD(taldo::core::CadenceRange);
TALDO_COMPILED_RECORD(taldo::core::LocalStep);
TALDO_COMPILED_RECORD(taldo::core::Repeat);
