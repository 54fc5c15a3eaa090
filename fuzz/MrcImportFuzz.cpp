// MRC and ERG import (the first byte picks the kind): any text is either
// refused with a StructureError or read into a valid workout of power steps
// in one unit, within the item limit, shaped warm-up, work, cool-down.

#include "Fuzz.h"

#include "core/import/MRCImporter.h"
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"

using namespace taldo;
using namespace taldo::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input input(data, size);
    const WorkoutOrigin origin = input.u8() % 2 ? WorkoutOrigin::erg : WorkoutOrigin::mrc;
    ImportedWorkout w;
    try {
        w = MRCImporter::parse(fuzz::text(input.rest()), origin);
    } catch (const StructureError &) {
        return 0;
    }
    StructureValidator::validate(w.structure);
    const auto &items = w.structure.items;
    FUZZ_CHECK(!items.empty() && static_cast<std::int64_t>(items.size()) <= StructureValidator::maxItems);
    FUZZ_CHECK(w.origin == origin && !w.name.empty());
    const std::string unit = items.front().asStep()->target->unit;
    FUZZ_CHECK(unit == "w" || unit == "pct_ftp");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LocalStep *step = items[i].asStep();
        FUZZ_CHECK(step && step->duration_s && step->target);
        FUZZ_CHECK(step->target->type == TargetType::power && step->target->unit == unit);
        const StepKind expected = items.size() == 1 ? StepKind::work
                                  : i == 0          ? StepKind::warmup
                                  : i + 1 == items.size() ? StepKind::cooldown
                                                          : StepKind::work;
        FUZZ_CHECK(step->kind == expected);
        if (step->ramp)
            FUZZ_CHECK(std::min(step->ramp->from, step->ramp->to) == step->target->lo &&
                       std::max(step->ramp->from, step->ramp->to) == step->target->hi);
        else
            FUZZ_CHECK(step->target->lo == step->target->hi);
    }
    return 0;
}
