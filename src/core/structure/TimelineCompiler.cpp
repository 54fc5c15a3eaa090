/*
 * Builds the playable program from a structure and the athlete's thresholds. compile() validates
 * first, then flatten() writes the repeats out and compileStep() turns each resulting step into a
 * ProgramStep, leaving percentages to compilePower() and compileHeartRate(). No state is kept
 * between calls. A missing threshold ends the whole compile with MissingThreshold, so no partial
 * program is returned.
 */
#include "core/structure/TimelineCompiler.h"

#include "core/structure/StructureValidator.h"
#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"

namespace taldo::core::TimelineCompiler {

namespace {

// Halves to even, saturating at the ends of the integer range.
std::int64_t wholeEven(double x) { return saturatingCast<std::int64_t>(roundHalfToEven(x)); }

// "%.1f" read back as a number.
double oneDecimal(double x)
{
    // Infinity and NaN skip the trip through decimal text and come back unchanged.
    if (!std::isfinite(x))
        return x;
    return text::parseDecimal(text::fixed(x, 1)).value_or(x);
}

// Watts of a power value in the target's unit.
double watts(double value, const std::string &unit, std::optional<double> ftp)
{
    // Dereferences the FTP for any unit but "w", so the caller must have checked it first. With an
    // FTP of 250, 75 gives 187.5 W.
    return unit == "w" ? value : *ftp * value / 100;
}

void compilePower(ProgramStep &out, const LocalStep &step, const Target &target, const Thresholds &thresholds)
{
    const bool inWatts = target.unit == "w";
    if (!inWatts) {
        // Written as a negation so that a NaN FTP is refused along with an absent, zero or
        // negative one.
        if (!(thresholds.ftp_w && *thresholds.ftp_w > 0))
            throw MissingThreshold("ftp");
        out.target_pct = std::vector<double>{target.lo, target.hi};
    }
    const double lo = watts(target.lo, target.unit, thresholds.ftp_w);
    const double hi = watts(target.hi, target.unit, thresholds.ftp_w);
    out.target_lo_w = oneDecimal(lo);
    out.target_hi_w = oneDecimal(hi);

    // An all-out or free step keeps its watt range as a guide but gets no erg power, and returning
    // here also leaves out its ramp.
    if (step.notes == allOutNotes || step.control == Control::free) {
        out.control = Control::free;
        return;
    }
    out.control = Control::erg;
    if (step.ramp) {
        // Both ends use the target's unit: a ramp from 50 to 80 percent of an FTP of 250 becomes
        // 125 to 200 W.
        out.erg_w = wholeEven(watts(step.ramp->from, target.unit, thresholds.ftp_w));
        out.ramp_to_w = wholeEven(watts(step.ramp->to, target.unit, thresholds.ftp_w));
    } else {
        // Holds the middle of the unrounded range: 210 to 215 W has its middle at 212.5, which
        // rounds to the even 212.
        out.erg_w = wholeEven((lo + hi) / 2);
    }
}

void compileHeartRate(ProgramStep &out, const Target &target, const Thresholds &thresholds)
{
    double lo = target.lo;
    double hi = target.hi;
    if (target.unit != "bpm") {
        const bool lthr = target.unit == "pct_lthr";
        const auto base = lthr ? thresholds.lthr : thresholds.hr_max;
        // Checks just the threshold that this unit refers to, so an athlete without hr_max can
        // still ride targets in pct_lthr.
        if (!(base && *base > 0))
            throw MissingThreshold(lthr ? "lthr" : "hr_max");
        lo = *base * target.lo / 100;
        hi = *base * target.hi / 100;
    }
    // Halves go to the even beat: 85 percent of 170 is 144.5 and becomes 144.
    out.hr_lo_bpm = roundHalfToEven(lo);
    out.hr_hi_bpm = roundHalfToEven(hi);
    out.control = Control::free;
}

ProgramStep compileStep(const LocalStep &step, std::int64_t index, const Thresholds &thresholds, bool rampTest)
{
    ProgramStep out;
    out.index = index;
    out.kind = std::string(toString(step.kind));
    out.name = step.name;
    out.notes = step.notes;
    out.duration_s = step.duration_s;
    out.distance_m = step.distance_m;
    if (step.cadence) {
        out.cadence_lo = step.cadence->lo;
        out.cadence_hi = step.cadence->hi;
    }
    // Stays in force for a step with no target or with one that is neither power nor heart rate,
    // such as RPE; a power target may change it to erg.
    out.control = Control::free;
    if (step.target && step.target->type == TargetType::power)
        compilePower(out, step, *step.target, thresholds);
    else if (step.target && step.target->type == TargetType::hr)
        compileHeartRate(out, *step.target, thresholds);
    // Compares the whole note, so a note that merely contains the all-out sentence does not count.
    out.all_out = step.notes == allOutNotes;
    out.ramp_failure = rampTest && step.kind == StepKind::work;
    return out;
}

} // namespace

std::vector<LocalStep> flatten(const LocalStructure &structure)
{
    // Within the validator's limits this can reach 200 items × 100 times × 50 steps, which is
    // 1,000,000 steps.
    std::vector<LocalStep> out;
    for (const auto &item : structure.items) {
        if (const auto *r = item.asRepeat()) {
            for (std::int64_t t = 0; t < r->times; ++t)
                out.insert(out.end(), r->steps.begin(), r->steps.end());
        } else {
            out.push_back(*item.asStep());
        }
    }
    return out;
}

std::vector<ThresholdUsed> used(const Thresholds &thresholds)
{
    // Fixes the order of the output. The cp and wprime values are recorded too, although no target
    // is converted with them here.
    const struct {
        const char *metric;
        std::optional<double> value;
        const char *unit;
    } rows[] = {
        {"ftp", thresholds.ftp_w, "W"},  {"cp", thresholds.cp_w, "W"},         {"wprime", thresholds.wprime_j, "J"},
        {"lthr", thresholds.lthr, "bpm"}, {"hr_max", thresholds.hr_max, "bpm"},
    };
    std::vector<ThresholdUsed> out;
    for (const auto &row : rows) {
        if (row.value)
            out.push_back({row.metric, *row.value, row.unit, std::nullopt, "manual", std::nullopt});
    }
    return out;
}

TrainerProgram compile(const LocalStructure &structure, const Thresholds &thresholds, const LiveRules &rules,
                       const std::string &title, const std::string &kind, const std::string &on,
                       const std::optional<std::string> &protocolId)
{
    // Must come before the rest: it bounds what flatten() can produce and ensures that a ramp has
    // a power target to take its unit from.
    StructureValidator::validate(structure);
    const bool rampTest = protocolId == rampProtocol;

    TrainerProgram program;
    program.kind = kind;
    program.title = title;
    program.on = on;
    program.protocol_id = protocolId;

    // Becomes absent at the first step without a duration and stays so: 600 s, then 5 km, then 300
    // s gives no total rather than 900.
    std::optional<double> total = 0.0;
    std::int64_t index = 0;
    for (const auto &step : flatten(structure)) {
        // The index counts unrolled steps from 0, so a repeat of 3 times 2 steps takes six
        // numbers.
        program.steps.push_back(compileStep(step, index++, thresholds, rampTest));
        if (total && step.duration_s)
            *total += *step.duration_s;
        else
            total.reset();
    }
    program.total_s = total;
    program.thresholds = used(thresholds);
    program.ftp_used_w = thresholds.ftp_w;
    program.power_zones_model = "manual";
    program.hr_zones_model = "manual";
    program.rules = rules.dictionary();
    return program;
}

} // namespace taldo::core::TimelineCompiler
