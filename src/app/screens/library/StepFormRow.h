#pragma once

#include "core/structure/LocalStructure.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The form of one workout step: what each control shows of the step and
// what each edit makes of it. Every write takes the whole step and gives
// the whole new step; nothing checks ranges (the structure validator
// judges the step list). Pure; any thread.
class StepFormRow {
public:
    enum class TargetChoice { none, power, hr, rpe };
    enum class End { lo, hi };
    enum class RampEnd { from, to };

    struct Unit {
        std::string_view value;
        std::string_view label;
    };
    struct KindEntry {
        core::StepKind kind;
        std::string_view label;
    };
    struct ChoiceEntry {
        TargetChoice choice;
        std::string_view label;
    };

    // What a missing duration shows, and what a ramp gives a step without one.
    static constexpr double shownDuration = 300;
    static constexpr double shownDistance = 1000;
    static constexpr core::CadenceRange cadenceStart{85, 95};

    // Picker entries, in picker order.
    static const std::vector<KindEntry> &kinds();
    static const std::vector<ChoiceEntry> &targetChoices();
    // The units offered per target type (pace and css have none).
    static const std::map<core::TargetType, std::vector<Unit>> &units();
    // The units of the step's target, empty without a target.
    static const std::vector<Unit> &unitsOf(const core::LocalStep &step);

    // ---- duration, seconds, distance -------------------------------------
    static double number(const core::LocalStep &step, std::optional<double> core::LocalStep::*field, double fallback);
    static core::LocalStep withNumber(core::LocalStep step, std::optional<double> core::LocalStep::*field, double value);

    // ---- name, notes -------------------------------------------------------
    static std::string optional(const core::LocalStep &step, std::optional<std::string> core::LocalStep::*field);
    // The empty text removes the field; any other text is kept as typed.
    static core::LocalStep withOptional(core::LocalStep step, std::optional<std::string> core::LocalStep::*field,
                                        std::string text);

    static core::LocalStep withKind(core::LocalStep step, core::StepKind kind);

    // ---- target ------------------------------------------------------------
    // Pace and css targets read as "Sin objetivo".
    static TargetChoice targetChoice(const core::LocalStep &step);
    // Drops the ramp and puts the choice's default target (none for none).
    static core::LocalStep withTargetChoice(core::LocalStep step, TargetChoice choice);
    static std::string unit(const core::LocalStep &step);
    static core::LocalStep withUnit(core::LocalStep step, std::string unit);
    static double targetValue(const core::LocalStep &step, End end);
    static core::LocalStep withTargetValue(core::LocalStep step, End end, double value);

    // ---- ramp ----------------------------------------------------------------
    static double rampValue(const core::LocalStep &step, RampEnd end);
    // The target's range follows the ramp: low the smaller end, high the larger.
    static core::LocalStep withRampValue(core::LocalStep step, RampEnd end, double value);
    static bool rampOn(const core::LocalStep &step) { return step.ramp.has_value(); }
    // Only with a target. On: from the target's low to its high, and a step
    // without a duration gets 300 s and loses its distance.
    static core::LocalStep withRamp(core::LocalStep step, bool on);

    // ---- cadence -----------------------------------------------------------
    static bool cadenceOn(const core::LocalStep &step) { return step.cadence.has_value(); }
    static core::LocalStep withCadence(core::LocalStep step, bool on);
    static double cadenceValue(const core::LocalStep &step, End end);
    static core::LocalStep withCadenceValue(core::LocalStep step, End end, double value);

    // ---- which controls the card shows -------------------------------------
    static bool showsDistance(const core::LocalStep &step) { return step.distance_m.has_value(); }
    static bool showsUnitPicker(const core::LocalStep &step) { return unitsOf(step).size() > 1; }
    static bool showsRampToggle(const core::LocalStep &step)
    {
        return step.target && step.target->type == core::TargetType::power;
    }
    static bool showsRampFields(const core::LocalStep &step) { return step.target && step.ramp; }
};

} // namespace taldo::app
