// MRC and ERG import (the first byte picks the kind): any text is either
// refused with a StructureError or read into a valid workout of power steps
// in one unit, within the item limit, shaped warm-up, work, cool-down; CR LF
// line ends read as LF.

#include "Fuzz.h"

#include "core/import/MRCImporter.h"
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"

#include <variant>

using namespace taldo;
using namespace taldo::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input input(data, size);
    const WorkoutOrigin origin = input.u8() % 2 ? WorkoutOrigin::erg : WorkoutOrigin::mrc;
    const std::string_view text = fuzz::text(input.rest());
    // The same text with CR LF line ends reads the same, errors included.
    std::string crlf;
    if (text.find('\r') == std::string_view::npos)
        for (const char c : text)
            crlf += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    const auto read = [&](std::string_view t) -> std::variant<ImportedWorkout, StructureError> {
        try {
            return MRCImporter::parse(t, origin);
        } catch (const StructureError &e) {
            return e;
        }
    };
    const auto result = read(text);
    if (text.find('\r') == std::string_view::npos) {
        const auto again = read(crlf);
        if (const auto *e = std::get_if<StructureError>(&result)) {
            const auto *f = std::get_if<StructureError>(&again);
            FUZZ_CHECK(f && f->message() == e->message() && f->line() == e->line());
        } else {
            FUZZ_CHECK(std::holds_alternative<ImportedWorkout>(again) &&
                       std::get<ImportedWorkout>(again) == std::get<ImportedWorkout>(result));
        }
    }
    if (!std::holds_alternative<ImportedWorkout>(result))
        return 0;
    const ImportedWorkout &w = std::get<ImportedWorkout>(result);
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
