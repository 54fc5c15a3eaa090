// The structure the server's calendar accepts: ramps cut into fixed-target
// sub-steps, no control marks, at most 200 top-level items.

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/structure/TimelineCompiler.h"
#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"

#include <algorithm>
#include <cmath>

namespace taldo::core::TimelineCompiler {

namespace {

// Absorbs floating-point error in the division: a quotient of 10.0000000001 still gives 10
// sub-steps, not an eleventh of almost no length.
constexpr double kTolerance = 1e-9;

// A ramp is cut when the step also has a target to carry the values and a positive duration to
// divide. Other steps pass through expand() whole.
bool isCut(const LocalStep &step, double substep_s)
{
    return step.ramp && step.target && step.duration_s && *step.duration_s > 0 && substep_s > 0;
}

// How many steps expand() gives, without building them; saturates.
std::int64_t substepCount(const LocalStep &step, double substep_s)
{
    if (!isCut(step, substep_s))
        return 1;
    // Rounds up so that a shorter last sub-step covers the remainder: 100 s in 30 s pieces is
    // 3.33, hence 4.
    const double n = std::ceil(*step.duration_s / substep_s - kTolerance);
    return n > 0 ? saturatingCast<std::int64_t>(n) : 0;
}

// The number of items taldoItems(expandRamps(structure, substep_s)) holds.
std::int64_t elementCount(const LocalStructure &structure, double substep_s)
{
    std::int64_t total = 0;
    for (const auto &item : structure.items) {
        if (const auto *r = item.asRepeat()) {
            std::int64_t steps = 0;
            for (const auto &step : r->steps)
                steps = saturatingAdd(steps, substepCount(step, substep_s));
            const bool kept = steps <= static_cast<std::int64_t>(repeatSizeKept);
            // A kept repeat is one item however many rounds it has; a longer one is unrolled, so 5
            // rounds of 40 steps count as 200. Negative times count as 0, matching the loop in
            // taldoItems(), which then runs no round.
            total = saturatingAdd(total, kept ? 1 : saturatingMul(std::max<std::int64_t>(r->times, 0), steps));
        } else {
            total = saturatingAdd(total, substepCount(*item.asStep(), substep_s));
        }
    }
    return total;
}

// For example 67.25 becomes 672.5, then 673, then 67.3.
double oneDecimalAwayFromZero(double x) { return roundHalfAwayFromZero(x * 10) / 10; }

// Works on its own copy. A ramp can still be present after expandRamps() when isCut() refused the
// step, for instance one without a duration; it is dropped here.
LocalStep serverStep(LocalStep step)
{
    step.ramp.reset();
    step.control.reset();
    return step;
}

} // namespace

std::vector<LocalStep> expand(const LocalStep &step, double substep_s)
{
    if (!isCut(step, substep_s))
        return {step};
    const std::int64_t n = substepCount(step, substep_s);
    const double duration = *step.duration_s;
    const Ramp ramp = *step.ramp;
    std::vector<LocalStep> out;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int64_t j = 0; j < n; ++j) {
        const double start = static_cast<double>(j) * substep_s;
        const double length = std::min(duration - start, substep_s);
        // Each sub-step holds the ramp's value at its own midpoint. A ramp from 100 to 200 over
        // 100 s in 30 s pieces gives 115, 145, 175 and, for the last 10 s centred on 95 s, 195.
        const double value =
            oneDecimalAwayFromZero(ramp.from + (ramp.to - ramp.from) * (start + length / 2) / duration);
        LocalStep sub = step;
        sub.duration_s = length;
        sub.target->lo = value;
        sub.target->hi = value;
        sub.ramp.reset();
        // The notes stay on the first sub-step so that they are not repeated along the ramp; the
        // other fields, such as name and cadence, are copied to each one.
        if (j > 0)
            sub.notes.reset();
        out.push_back(std::move(sub));
    }
    return out;
}

LocalStructure expandRamps(const LocalStructure &structure, double substep_s)
{
    LocalStructure out;
    for (const auto &item : structure.items) {
        if (const auto *r = item.asRepeat()) {
            std::vector<LocalStep> steps;
            for (const auto &step : r->steps) {
                // Sub-steps take the ramp's place inside the repeat, so the number of rounds is
                // unchanged but the repeat may outgrow repeatSizeKept.
                auto cut = expand(step, substep_s);
                steps.insert(steps.end(), cut.begin(), cut.end());
            }
            out.items.push_back(LocalItem::repeat(r->times, std::move(steps)));
        } else {
            for (auto &step : expand(*item.asStep(), substep_s))
                out.items.push_back(LocalItem::step(std::move(step)));
        }
    }
    return out;
}

// Expects ramps to be expanded already: serverStep() discards any ramp left, and the step would
// keep just its plain target.
std::vector<LocalItem> taldoItems(const LocalStructure &structure)
{
    std::vector<LocalItem> out;
    for (const auto &item : structure.items) {
        if (const auto *r = item.asRepeat()) {
            std::vector<LocalStep> steps;
            steps.reserve(r->steps.size());
            for (const auto &step : r->steps)
                steps.push_back(serverStep(step));
            if (steps.size() <= repeatSizeKept) {
                out.push_back(LocalItem::repeat(r->times, std::move(steps)));
            } else {
                // Too many steps for one repeat: the rounds are written out one after another as
                // plain steps, in playing order.
                for (std::int64_t t = 0; t < r->times; ++t)
                    for (const auto &step : steps)
                        out.push_back(LocalItem::step(step));
            }
        } else {
            out.push_back(LocalItem::step(serverStep(*item.asStep())));
        }
    }
    return out;
}

LocalStructure toTaldoStructure(const LocalStructure &structure)
{
    StructureValidator::validate(structure);
    // Counted first: a long ramp would otherwise build millions of sub-steps
    // only to be refused.
    double substep = firstSubstep_s;
    std::int64_t count = elementCount(structure, substep);
    // A count equal to the limit is accepted. The second sub-step length is tried just when the
    // first gives too many items.
    if (count > elementLimit) {
        substep = secondSubstep_s;
        count = elementCount(structure, substep);
        if (count > elementLimit)
            throw StructureError("con sus rampas en pasos de 30 s, el entrenamiento tiene " + std::to_string(count) +
                                 " elementos y TALDO acepta como máximo " + std::to_string(elementLimit));
    }
    LocalStructure out{taldoItems(expandRamps(structure, substep))};
    // Cutting and unrolling produce new steps and items, so the result is validated as well as the
    // input.
    StructureValidator::validate(out);
    return out;
}

} // namespace taldo::core::TimelineCompiler
