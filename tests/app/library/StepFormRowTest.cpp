/*
 * Pins down the step form's logic as plain functions on a step: editors take a step and return a
 * changed one, readers supply what the form shows when a field is missing. The edit table applies
 * an editor to a starting step and compares the whole result with that start plus the stated
 * changes, so a field touched by accident fails the row too. The read tests cover fallbacks and
 * which controls a target brings up, and the last test fixes the labels and order of the pickers.
 */
#include "app/screens/library/StepFormRow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace taldo::app {
namespace {

using core::CadenceRange;
using core::LocalStep;
using core::Ramp;
using core::StepKind;
using core::Target;
using core::TargetType;
using Row = StepFormRow;
using Choice = StepFormRow::TargetChoice;

// Builds a valid 600 s work step around the given range. Rows change one thing on top of it, so
// the 55 to 65 % FTP seen in the table comes from here.
LocalStep power(double lo, double hi, std::string unit = "pct_ftp")
{
    return {.kind = StepKind::work, .duration_s = 600, .target = Target{TargetType::power, lo, hi, std::move(unit)}};
}

LocalStep distance(double metres)
{
    // Starts from the power step, so the target stays in place. The duration must go first: the
    // step is then measured by distance alone, which the ramp row relies on.
    auto step = power(55, 65);
    step.duration_s.reset();
    step.distance_m = metres;
    return step;
}

TEST(StepFormRow, Edits)
{
    // The ramp and the target range agree here, 55 to 65, so a row can show how changing one end
    // moves the range.
    auto ramped = power(55, 65);
    ramped.ramp = Ramp{55, 65};
    auto pace = power(3, 4, "min_km");
    // The builder sets a power target; overwriting its type leaves a pace target in min_km, a type
    // the form's target picker does not offer.
    pace.target->type = TargetType::pace;

    // Rows whose `expected` does nothing state that an edit is ignored when its part is missing: a
    // unit, range value or ramp without a target, a ramp value without a ramp, a cadence value
    // without a cadence range. Low above high, by contrast, is stored as typed for the target and
    // the cadence.
    const struct {
        const char *name;
        LocalStep before;
        // Edits may touch linked fields. Setting a ramp of 55 to 65 to start at 80 gives the ramp
        // 80 to 65, and the target range becomes the sorted pair, 65 to 80. Turning a ramp on for
        // a 2000 m step drops the distance and sets 300 s. Choosing another target type brings
        // that type's own default range and unit, and clears the ramp.
        std::function<LocalStep(LocalStep)> edit;
        std::function<void(LocalStep &)> expected; // applied to `before`
    } rows[] = {
        {"duration", power(55, 65), [](LocalStep s) { return Row::withNumber(s, &LocalStep::duration_s, 90); },
         [](LocalStep &s) { s.duration_s = 90; }},
        {"distance", distance(2000), [](LocalStep s) { return Row::withNumber(s, &LocalStep::distance_m, 2500); },
         [](LocalStep &s) { s.distance_m = 2500; }},
        {"kind", power(55, 65), [](LocalStep s) { return Row::withKind(s, StepKind::cooldown); },
         [](LocalStep &s) { s.kind = StepKind::cooldown; }},
        {"name typed with spaces", power(55, 65),
         [](LocalStep s) { return Row::withOptional(s, &LocalStep::name, "  "); }, [](LocalStep &s) { s.name = "  "; }},
        {"name cleared", [] { auto s = power(55, 65); s.name = "x"; return s; }(),
         [](LocalStep s) { return Row::withOptional(s, &LocalStep::name, ""); }, [](LocalStep &s) { s.name.reset(); }},
        {"notes", power(55, 65), [](LocalStep s) { return Row::withOptional(s, &LocalStep::notes, "suave"); },
         [](LocalStep &s) { s.notes = "suave"; }},
        {"hr for a power ramp", ramped, [](LocalStep s) { return Row::withTargetChoice(s, Choice::hr); },
         [](LocalStep &s) { s.ramp.reset(); s.target = Target{TargetType::hr, 80, 90, "pct_lthr"}; }},
        {"rpe", power(55, 65), [](LocalStep s) { return Row::withTargetChoice(s, Choice::rpe); },
         [](LocalStep &s) { s.target = Target{TargetType::rpe, 5, 6, "rpe"}; }},
        {"power replaces pace", pace, [](LocalStep s) { return Row::withTargetChoice(s, Choice::power); },
         [](LocalStep &s) { s.target = Target{TargetType::power, 55, 65, "pct_ftp"}; }},
        {"no target", ramped, [](LocalStep s) { return Row::withTargetChoice(s, Choice::none); },
         [](LocalStep &s) { s.target.reset(); s.ramp.reset(); }},
        {"unit keeps the numbers", power(55, 65), [](LocalStep s) { return Row::withUnit(s, "w"); },
         [](LocalStep &s) { s.target->unit = "w"; }},
        {"unit without a target", LocalStep{}, [](LocalStep s) { return Row::withUnit(s, "w"); }, [](LocalStep &) {}},
        {"low above high is kept", power(55, 65), [](LocalStep s) { return Row::withTargetValue(s, Row::End::lo, 90); },
         [](LocalStep &s) { s.target->lo = 90; }},
        {"range without a target", LocalStep{},
         [](LocalStep s) { return Row::withTargetValue(s, Row::End::hi, 90); }, [](LocalStep &) {}},
        {"ramp on", power(55, 65), [](LocalStep s) { return Row::withRamp(s, true); },
         [](LocalStep &s) { s.ramp = Ramp{55, 65}; }},
        {"ramp on a distance step", distance(2000), [](LocalStep s) { return Row::withRamp(s, true); },
         [](LocalStep &s) { s.ramp = Ramp{55, 65}; s.distance_m.reset(); s.duration_s = 300; }},
        {"ramp without a target", LocalStep{}, [](LocalStep s) { return Row::withRamp(s, true); }, [](LocalStep &) {}},
        {"ramp from follows into the range", ramped,
         [](LocalStep s) { return Row::withRampValue(s, Row::RampEnd::from, 80); },
         [](LocalStep &s) { s.ramp = Ramp{80, 65}; s.target->lo = 65; s.target->hi = 80; }},
        {"ramp off keeps the range", ramped,
         [](LocalStep s) { return Row::withRamp(Row::withRampValue(s, Row::RampEnd::from, 80), false); },
         [](LocalStep &s) { s.ramp.reset(); s.target->lo = 65; s.target->hi = 80; }},
        {"ramp value without a ramp", power(55, 65),
         [](LocalStep s) { return Row::withRampValue(s, Row::RampEnd::to, 99); }, [](LocalStep &) {}},
        {"cadence on", power(55, 65), [](LocalStep s) { return Row::withCadence(s, true); },
         [](LocalStep &s) { s.cadence = CadenceRange{85, 95}; }},
        {"cadence off", [] { auto s = power(55, 65); s.cadence = CadenceRange{70, 80}; return s; }(),
         [](LocalStep s) { return Row::withCadence(s, false); }, [](LocalStep &s) { s.cadence.reset(); }},
        {"cadence high below low is kept", [] { auto s = power(55, 65); s.cadence = CadenceRange{70, 80}; return s; }(),
         [](LocalStep s) { return Row::withCadenceValue(s, Row::End::hi, 60); },
         [](LocalStep &s) { s.cadence->hi = 60; }},
        {"cadence value without a range", power(55, 65),
         [](LocalStep s) { return Row::withCadenceValue(s, Row::End::lo, 60); }, [](LocalStep &) {}},
        {"control is left alone", [] { auto s = power(55, 65); s.control = core::Control::free; return s; }(),
         [](LocalStep s) { return Row::withTargetChoice(s, Choice::none); }, [](LocalStep &s) { s.target.reset(); }},
    };
    for (const auto &row : rows) {
        // The expectation grows from a copy of the start, so fields the row does not mention must
        // come back unchanged.
        LocalStep expected = row.before;
        row.expected(expected);
        EXPECT_EQ(row.edit(row.before), expected) << row.name;
    }
}

TEST(StepFormRow, Reads)
{
    // No duration, target or cadence is set, so the reads below fall back.
    LocalStep open{.kind = StepKind::free};
    // The last argument names the value to show in place of a missing number. A number that is
    // present wins, as the 2000 m below shows.
    EXPECT_EQ(Row::number(open, &LocalStep::duration_s, Row::shownDuration), 300);
    EXPECT_EQ(open.duration_s, std::nullopt); // reading writes nothing
    EXPECT_EQ(Row::number(distance(2000), &LocalStep::distance_m, Row::shownDistance), 2000);
    // Absent text reads as "", the same text that makes withOptional clear the field.
    EXPECT_EQ(Row::optional(open, &LocalStep::name), "");
    EXPECT_EQ(Row::unit(open), "");
    EXPECT_EQ(Row::targetValue(open, Row::End::lo), 0);
    // This step has a target of 1 to 2 but no ramp: the ramp value reads 0 and is not borrowed
    // from the target.
    EXPECT_EQ(Row::rampValue(power(1, 2), Row::RampEnd::to), 0);
    EXPECT_EQ(Row::cadenceValue(open, Row::End::hi), 0);

    // Pace and css targets exist in the model but have no entry in the picker, so they read as
    // `none` with no units. The ramp toggle belongs to power.
    const struct {
        std::optional<Target> target;
        Choice choice;
        std::size_t units;
        bool rampToggle;
    } choices[] = {
        {std::nullopt, Choice::none, 0, false},
        {Target{TargetType::power, 1, 2, "w"}, Choice::power, 2, true},
        {Target{TargetType::hr, 1, 2, "bpm"}, Choice::hr, 3, false},
        {Target{TargetType::rpe, 1, 2, "rpe"}, Choice::rpe, 1, false},
        {Target{TargetType::pace, 1, 2, "min_km"}, Choice::none, 0, false},
        {Target{TargetType::css, 1, 2, "x"}, Choice::none, 0, false},
    };
    for (const auto &row : choices) {
        LocalStep step{.target = row.target};
        EXPECT_EQ(Row::targetChoice(step), row.choice);
        EXPECT_EQ(Row::unitsOf(step).size(), row.units);
        // One unit leaves nothing to pick: rpe has a single unit and hides the picker, while power
        // with two and hr with three show it.
        EXPECT_EQ(Row::showsUnitPicker(step), row.units > 1);
        EXPECT_EQ(Row::showsRampToggle(step), row.rampToggle);
    }
}

TEST(StepFormRow, PickerEntries)
{
    // Joining the labels checks text and order in one comparison. Order matters because the list
    // model passes picker entries around as indexes, 0 for the warmup and 4 for the free kind.
    std::string kinds;
    for (const auto &entry : Row::kinds())
        kinds += std::string(entry.label) + "|";
    EXPECT_EQ(kinds, "Calentamiento|Trabajo|Recuperación|Vuelta a la calma|Libre|");
    std::string choices;
    for (const auto &entry : Row::targetChoices())
        choices += std::string(entry.label) + "|";
    EXPECT_EQ(choices, "Sin objetivo|Potencia|FC|RPE|");
    // The value goes into the step and the label is what the user reads: "bpm" is stored, "lpm" is
    // shown. The groups hold two, three and one units, matching the counts in the read test.
    std::string units;
    for (const auto &[type, list] : Row::units())
        for (const auto &unit : list)
            units += std::string(unit.value) + "=" + std::string(unit.label) + "|";
    EXPECT_EQ(units, "pct_ftp=% FTP|w=W|pct_lthr=% LTHR|pct_hr_max=% FC máx.|bpm=lpm|rpe=RPE|");
}

} // namespace
} // namespace taldo::app
