/*
 * Walks a structure from the top and throws StructureError at the first rule it breaks; a normal
 * return means that it passed. validate() checks the item count, then hands each item to
 * validateRepeat() and validateStep(), and puts the item's position in front of their message.
 * Those functions can also be called alone, and their messages then carry no position. Nothing is
 * changed or kept between calls except the fixed table of units.
 */
#include "core/structure/StructureValidator.h"

#include "core/structure/StructureError.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"

#include <cmath>

namespace taldo::core::StructureValidator {

namespace {

// Infinity would pass a bare comparison, so finiteness is tested too; NaN fails both tests.
bool positive(double v) { return std::isfinite(v) && v > 0; }
bool atLeastZero(double v) { return std::isfinite(v) && v >= 0; }

[[noreturn]] void fail(std::string message) { throw StructureError(std::move(message)); }

void checkTarget(const Target &t)
{
    if (!atLeastZero(t.lo) || !positive(t.hi))
        fail("un objetivo necesita un mínimo de 0 o más y un máximo mayor que 0");
    // at() throws std::out_of_range for a type without a row, so a new target type needs its entry
    // in unitsByType().
    const auto &units = unitsByType().at(t.type);
    if (!units.contains(t.unit))
        fail("la unidad '" + text::excerpt(t.unit) + "' no corresponde a un objetivo de tipo " +
             std::string(toString(t.type)));
    if (t.lo > t.hi)
        fail("el mínimo del objetivo no puede superar el máximo");
    // A range of 0 to 5 passes the general checks above, where the minimum may be 0, and is
    // refused here because RPE starts at 1.
    if (t.type == TargetType::rpe && !(1 <= t.lo && t.lo <= t.hi && t.hi <= 10))
        fail("un objetivo de RPE va de 1 a 10");
}

} // namespace

const std::map<TargetType, std::set<std::string>> &unitsByType()
{
    static const std::map<TargetType, std::set<std::string>> table{
        {TargetType::power, {"w", "pct_ftp"}},
        {TargetType::pace, {"s_per_km", "pct_threshold_speed"}},
        {TargetType::hr, {"bpm", "pct_lthr", "pct_hr_max"}},
        {TargetType::css, {"s_per_100m", "pct_css_speed"}},
        {TargetType::rpe, {"rpe"}},
    };
    return table;
}

void validate(const LocalStructure &structure)
{
    const auto n = static_cast<std::int64_t>(structure.items.size());
    if (n == 0)
        fail("el entrenamiento necesita al menos un paso");
    // Refuses an oversized workout before any of its steps is looked at.
    validateItemCount(n);
    std::int64_t position = 0;
    for (const auto &item : structure.items) {
        // Counts top-level items from 1, so a bad step inside a repeat is reported under the
        // position of the whole repeat.
        ++position;
        try {
            if (const auto *r = item.asRepeat()) {
                validateRepeat(r->times, static_cast<std::int64_t>(r->steps.size()));
                for (const auto &step : r->steps)
                    validateStep(step);
            } else {
                validateStep(*item.asStep());
            }
        } catch (const StructureError &e) {
            // Wraps the bare message, so a third item with a zero duration gives "elemento 3: la
            // duración debe ser mayor que 0".
            fail("elemento " + std::to_string(position) + ": " + e.message());
        }
    }
}

void validateItemCount(std::int64_t count)
{
    if (count > maxItems)
        fail("un entrenamiento tiene como máximo " + std::to_string(maxItems) + " elementos y este tiene " +
             std::to_string(count));
}

void validateRepeat(std::int64_t times, std::int64_t count)
{
    if (!repeatTimes.contains(times))
        fail("una repetición se hace de " + std::to_string(repeatTimes.lo) + " a " + std::to_string(repeatTimes.hi) +
             " veces");
    // The lower bound of 1 also refuses an empty repeat.
    if (!repeatSteps.contains(count))
        fail("una repetición contiene de " + std::to_string(repeatSteps.lo) + " a " + std::to_string(repeatSteps.hi) +
             " pasos");
}

void validateStep(const LocalStep &step)
{
    if (step.duration_s && !positive(*step.duration_s))
        fail("la duración debe ser mayor que 0");
    if (step.distance_m && !positive(*step.distance_m))
        fail("la distancia debe ser mayor que 0");
    if (step.duration_s && step.distance_m)
        fail("un paso tiene una duración o una distancia, no ambas");
    // Reached with at most one length set; having neither is accepted for a free step alone.
    if (!step.duration_s && !step.distance_m && step.kind != StepKind::free)
        fail("un paso necesita una duración o una distancia (solo un paso libre puede quedar abierto)");
    if (step.target)
        checkTarget(*step.target);
    if (const auto &c = step.cadence) {
        // Unlike a target's minimum, the lower cadence may not be 0.
        if (!positive(c->lo) || !positive(c->hi))
            fail("la cadencia debe ser mayor que 0");
        if (c->lo > c->hi)
            fail("el mínimo de cadencia no puede superar el máximo");
    }
    // Counts code points rather than bytes, so an accented letter stored as one code point uses up
    // one place, not two.
    if (step.name && text::codePointCount(*step.name) > maxNameCodePoints)
        fail("el nombre de un paso tiene como máximo " + std::to_string(maxNameCodePoints) + " caracteres");
    if (step.notes && text::codePointCount(*step.notes) > maxNotesCodePoints)
        fail("las notas de un paso tienen como máximo " + std::to_string(maxNotesCodePoints) + " caracteres");
    if (const auto &r = step.ramp) {
        // The ramp's ends carry no unit of their own; the compiler reads them in the unit of this
        // target.
        if (!step.target || step.target->type != TargetType::power)
            fail("una rampa necesita un objetivo de potencia");
        if (!step.duration_s)
            fail("una rampa necesita una duración");
        // One end may be 0 but not both, and the direction is free: 0 to 200 and 200 to 0 pass, 0
        // to 0 does not.
        if (!atLeastZero(r->from) || !atLeastZero(r->to) || !(std::max(r->from, r->to) > 0))
            fail("una rampa va entre valores de 0 o más");
    }
}

} // namespace taldo::core::StructureValidator
