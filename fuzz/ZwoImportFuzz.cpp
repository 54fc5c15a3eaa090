// ZWO import: any bytes are either refused with a StructureError whose
// message quotes little of the file, or read into a valid bike workout of
// power targets in percent of FTP, within the item limit, that the exporter
// can write; the same document in UTF-16 reads the same.

#include "Fuzz.h"

#include "core/import/ZWOExporter.h"
#include "core/import/ZWOImporter.h"
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/support/Text.h"

#include <QString>

#include <variant>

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

std::variant<ImportedWorkout, std::string> read(std::span<const std::uint8_t> bytes)
{
    try {
        return ZWOImporter::parse(bytes);
    } catch (const StructureError &e) {
        FUZZ_CHECK(e.message().size() <= 400);
        return e.message();
    }
}

// The document in UTF-16 with its byte-order mark, when it is UTF-8 text
// that declares no encoding of its own.
std::optional<fuzz::Bytes> wide(std::string_view text)
{
    if (!text::isValidUtf8(text) || text.find("<?") != std::string_view::npos || text.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    fuzz::Bytes out{0xFF, 0xFE};
    for (const QChar c : decoded) {
        out.push_back(static_cast<std::uint8_t>(c.unicode() & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto result = read({data, size});
    if (const auto utf16 = wide(fuzz::text({data, size})))
        FUZZ_CHECK(read(*utf16) == result);
    if (!std::holds_alternative<ImportedWorkout>(result))
        return 0;
    const ImportedWorkout &w = std::get<ImportedWorkout>(result);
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
