// ZWO import: any bytes are either refused with a StructureError or read
// into a valid bike workout of power targets in percent of FTP, within the
// item limit, that the exporter can write.

#include "Fuzz.h"

#include "core/import/ZWOExporter.h"
#include "core/import/ZWOImporter.h"
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"

using namespace taldo;
using namespace taldo::core;

namespace {

void checkStep(const LocalStep &step)
{
    FUZZ_CHECK(step.duration_s && !step.distance_m);
    FUZZ_CHECK(!step.name && !step.control);
    if (step.target)
        FUZZ_CHECK(step.target->type == TargetType::power && step.target->unit == "pct_ftp");
    if (step.ramp)
        FUZZ_CHECK(step.target && step.ramp->from != step.ramp->to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ImportedWorkout w;
    try {
        w = ZWOImporter::parse({data, size});
    } catch (const StructureError &) {
        return 0;
    }
    StructureValidator::validate(w.structure);
    FUZZ_CHECK(static_cast<std::int64_t>(w.structure.items.size()) <= StructureValidator::maxItems);
    FUZZ_CHECK(w.origin == WorkoutOrigin::zwo && !w.name.empty());
    for (const auto &item : w.structure.items) {
        if (const Repeat *r = item.asRepeat()) {
            FUZZ_CHECK(r->steps.size() == 2 && r->steps[0].kind == StepKind::work && r->steps[1].kind == StepKind::rest);
            for (const auto &step : r->steps)
                checkStep(step);
        } else {
            checkStep(*item.asStep());
        }
    }
    LibraryWorkout workout;
    workout.name = w.name;
    workout.description = w.description;
    workout.structure = w.structure;
    FUZZ_CHECK(ZWOExporter::render(workout, "TALDO Zidezed").starts_with("<workout_file>\n"));
    return 0;
}
