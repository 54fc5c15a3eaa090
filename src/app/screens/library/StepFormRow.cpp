/*
 * Translates between a workout step and the controls that edit it. The writers change their own
 * copy of the step and return it, so an edit takes effect only once the caller stores the result.
 * Target and ramp are linked: a new target choice drops the ramp, and an edited ramp end rewrites
 * the target's range. Reading a bound of an absent target, ramp or cadence gives 0, and writing
 * one leaves the step as it was.
 */
#include "app/screens/library/StepFormRow.h"

#include <algorithm>

namespace taldo::app {

using core::LocalStep;
using core::StepKind;
using core::Target;
using core::TargetType;

const std::vector<StepFormRow::KindEntry> &StepFormRow::kinds()
{
    static const std::vector<KindEntry> entries{{StepKind::warmup, "Calentamiento"},
                                                {StepKind::work, "Trabajo"},
                                                {StepKind::rest, "Recuperación"},
                                                {StepKind::cooldown, "Vuelta a la calma"},
                                                {StepKind::free, "Libre"}};
    return entries;
}

const std::vector<StepFormRow::ChoiceEntry> &StepFormRow::targetChoices()
{
    static const std::vector<ChoiceEntry> entries{{TargetChoice::none, "Sin objetivo"},
                                                  {TargetChoice::power, "Potencia"},
                                                  {TargetChoice::hr, "FC"},
                                                  {TargetChoice::rpe, "RPE"}};
    return entries;
}

const std::map<TargetType, std::vector<StepFormRow::Unit>> &StepFormRow::units()
{
    // The first text of a pair is the value kept in the target's unit, the second its label. The
    // units that withTargetChoice() sets must be listed here, or the picker has no entry for them.
    static const std::map<TargetType, std::vector<Unit>> table{
        {TargetType::power, {{"pct_ftp", "% FTP"}, {"w", "W"}}},
        {TargetType::hr, {{"pct_lthr", "% LTHR"}, {"pct_hr_max", "% FC máx."}, {"bpm", "lpm"}}},
        {TargetType::rpe, {{"rpe", "RPE"}}},
    };
    return table;
}

const std::vector<StepFormRow::Unit> &StepFormRow::unitsOf(const LocalStep &step)
{
    // Static, because the function returns a reference; it serves steps without a target and types
    // missing from the table, such as pace.
    static const std::vector<Unit> none;
    if (!step.target)
        return none;
    const auto &table = units();
    const auto found = table.find(step.target->type);
    return found == table.end() ? none : found->second;
}

double StepFormRow::number(const LocalStep &step, std::optional<double> LocalStep::*field, double fallback)
{
    // The member pointer picks the field. With duration_s empty and a fallback of 300 the result
    // is 300, while the step itself still has no duration.
    return (step.*field).value_or(fallback);
}

LocalStep StepFormRow::withNumber(LocalStep step, std::optional<double> LocalStep::*field, double value)
{
    step.*field = value;
    return step;
}

std::string StepFormRow::optional(const LocalStep &step, std::optional<std::string> LocalStep::*field)
{
    return (step.*field).value_or(std::string());
}

LocalStep StepFormRow::withOptional(LocalStep step, std::optional<std::string> LocalStep::*field, std::string text)
{
    // Storing no empty string makes a cleared field equal to one that was never filled in.
    if (text.empty())
        (step.*field).reset();
    else
        step.*field = std::move(text);
    return step;
}

LocalStep StepFormRow::withKind(LocalStep step, StepKind kind)
{
    step.kind = kind;
    return step;
}

StepFormRow::TargetChoice StepFormRow::targetChoice(const LocalStep &step)
{
    if (!step.target)
        return TargetChoice::none;
    switch (step.target->type) {
    case TargetType::power:
        return TargetChoice::power;
    case TargetType::hr:
        return TargetChoice::hr;
    case TargetType::rpe:
        return TargetChoice::rpe;
    // Named here instead of left to a default, so that compilers which check switches can point
    // out a new target type.
    case TargetType::pace:
    case TargetType::css:
        break;
    }
    return TargetChoice::none;
}

LocalStep StepFormRow::withTargetChoice(LocalStep step, TargetChoice choice)
{
    // The ramp's ends are numbers in the old target's unit and would mean something else under the
    // new one. Choosing the current type again also drops the ramp and restores the default range.
    step.ramp.reset();
    switch (choice) {
    case TargetChoice::none:
        step.target.reset();
        break;
    case TargetChoice::power:
        step.target = Target{TargetType::power, 55, 65, "pct_ftp"};
        break;
    case TargetChoice::hr:
        step.target = Target{TargetType::hr, 80, 90, "pct_lthr"};
        break;
    case TargetChoice::rpe:
        step.target = Target{TargetType::rpe, 5, 6, "rpe"};
        break;
    }
    return step;
}

std::string StepFormRow::unit(const LocalStep &step) { return step.target ? step.target->unit : std::string(); }

LocalStep StepFormRow::withUnit(LocalStep step, std::string unit)
{
    // Only the unit is replaced; the bounds keep their numbers, so 55 to 65 stays 55 to 65.
    if (step.target)
        step.target->unit = std::move(unit);
    return step;
}

double StepFormRow::targetValue(const LocalStep &step, End end)
{
    if (!step.target)
        return 0;
    return end == End::lo ? step.target->lo : step.target->hi;
}

LocalStep StepFormRow::withTargetValue(LocalStep step, End end, double value)
{
    if (step.target)
        (end == End::lo ? step.target->lo : step.target->hi) = value;
    return step;
}

double StepFormRow::rampValue(const LocalStep &step, RampEnd end)
{
    if (!step.ramp)
        return 0;
    return end == RampEnd::from ? step.ramp->from : step.ramp->to;
}

LocalStep StepFormRow::withRampValue(LocalStep step, RampEnd end, double value)
{
    if (!step.ramp)
        return step;
    (end == RampEnd::from ? step.ramp->from : step.ramp->to) = value;
    // A ramp may fall while the range stays ordered: from 70 to 50 gives lo 50 and hi 70. The
    // direction is kept in the ramp alone.
    if (step.target) {
        step.target->lo = std::min(step.ramp->from, step.ramp->to);
        step.target->hi = std::max(step.ramp->from, step.ramp->to);
    }
    return step;
}

LocalStep StepFormRow::withRamp(LocalStep step, bool on)
{
    if (!step.target)
        return step;
    if (!on) {
        step.ramp.reset();
        return step;
    }
    // A new ramp starts at the low bound. A falling ramp of 70 to 50 that is switched off and on
    // again therefore comes back as 50 to 70, since the target kept only the range.
    step.ramp = core::Ramp{step.target->lo, step.target->hi};
    // A step of 1000 m without a duration becomes one of 300 s; a step that has a duration keeps
    // it.
    if (!step.duration_s) {
        step.duration_s = shownDuration;
        step.distance_m.reset();
    }
    return step;
}

LocalStep StepFormRow::withCadence(LocalStep step, bool on)
{
    // Switching on writes 85 to 95 over whatever range was there, and switching off discards the
    // edited values.
    if (on)
        step.cadence = cadenceStart;
    else
        step.cadence.reset();
    return step;
}

double StepFormRow::cadenceValue(const LocalStep &step, End end)
{
    if (!step.cadence)
        return 0;
    return end == End::lo ? step.cadence->lo : step.cadence->hi;
}

LocalStep StepFormRow::withCadenceValue(LocalStep step, End end, double value)
{
    if (step.cadence)
        (end == End::lo ? step.cadence->lo : step.cadence->hi) = value;
    return step;
}

} // namespace taldo::app
