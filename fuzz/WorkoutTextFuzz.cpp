// The workout text language: whatever is typed is either refused with a
// StructureError naming one of its lines or none, whose message quotes little
// of the text, or read into a valid structure; a structure the printer can
// carry prints to a text that reads back to the same structure and prints
// the same again; estimates and compiling never fail otherwise.

#include "Fuzz.h"

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutEstimate.h"
#include "core/structure/WorkoutText.h"

#include <algorithm>

using namespace taldo;
using namespace taldo::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::text({data, size});
    LocalStructure structure;
    try {
        structure = WorkoutText::parse(text);
    } catch (const StructureError &e) {
        const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
        FUZZ_CHECK(!e.line() || (*e.line() >= 1 && *e.line() <= lines));
        FUZZ_CHECK(e.message().size() <= 400);
        return 0;
    }
    StructureValidator::validate(structure);
    FUZZ_CHECK(static_cast<std::int64_t>(structure.items.size()) <= StructureValidator::maxItems);
    WorkoutEstimate::estimate(structure, 250);
    try {
        TimelineCompiler::compile(structure, Thresholds{.ftp_w = 250, .lthr = 170, .hr_max = 190}, LiveRules{}, "",
                                  "library", "");
        TimelineCompiler::toTaldoStructure(structure);
    } catch (const StructureError &) {
    }

    try {
        WorkoutText::checkRenderable(structure);
    } catch (const StructureError &) {
        return 0;
    }
    const std::string printed = WorkoutText::render(structure);
    LocalStructure again;
    try {
        again = WorkoutText::parse(printed);
    } catch (const StructureError &e) {
        std::fprintf(stderr, "printed:\n%s\nerror: %s\n", printed.c_str(), e.text().c_str());
        FUZZ_CHECK(!"a printed structure reads back");
    }
    FUZZ_CHECK(again == structure);
    FUZZ_CHECK(WorkoutText::render(again) == printed);
    return 0;
}
