// The FIT workout reader: any file is either refused with a StructureError
// or read into a valid workout within the item limit, and bytes after the
// file's CRC change nothing.

#include "FitFile.h"

#include "core/fit/FitWorkoutReader.h"
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"

using namespace taldo;
using namespace taldo::core;

namespace {

std::optional<FitWorkout> read(const fuzz::Bytes &file)
{
    try {
        return FitWorkoutReader::read(file);
    } catch (const StructureError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Bytes file = fuzz::fitFile({data, size});
    const auto w = read(file);
    if (w) {
        StructureValidator::validate(w->structure);
        FUZZ_CHECK(static_cast<std::int64_t>(w->structure.items.size()) <= StructureValidator::maxItems);
        if (w->name)
            FUZZ_CHECK(!w->name->empty());
    }
    if (fuzz::hasWholeData(file)) {
        file.insert(file.end(), {0x0E, 0x10, 0xFF});
        FUZZ_CHECK(read(file) == w);
    }
    return 0;
}
