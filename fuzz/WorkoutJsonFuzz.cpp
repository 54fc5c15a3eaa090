// JSON workout import: any bytes are either refused with a StructureError
// whose message quotes little of the file, or read into a valid workout
// within the item limit. The items are counted before anything is decoded,
// and the count agrees with the decoded document's: a file past the limit is
// refused with its real number of items.

#include "Fuzz.h"

#include "core/structure/JsonItemCount.h"
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/support/Record.h"
#include "core/support/RecordCoding.h"
#include "sync/WorkoutFiles.h"

using namespace taldo;
using namespace taldo::core;

namespace {

// The items of the decoded document, as every form reads them; nothing when
// it does not decode.
std::optional<std::optional<std::int64_t>> decodedCount(std::string_view text)
{
    json::Json document;
    try {
        document = json::parse(text);
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
    const json::Json *items = document.is_array() ? &document : nullptr;
    if (const auto it = document.find("structure");
        document.is_object() && it != document.end() && it->is_array())
        items = &*it;
    return items ? std::optional<std::int64_t>(static_cast<std::int64_t>(items->size())) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::text({data, size});
    const auto count = jsonItemCount(text);
    if (const auto decoded = decodedCount(text))
        FUZZ_CHECK(*decoded == count);
    try {
        const auto w = sync::WorkoutFiles::importWorkout({data, size}, "json", "Archivo", Instant{});
        StructureValidator::validate(w.structure);
        FUZZ_CHECK(count == static_cast<std::int64_t>(w.structure.items.size()));
        FUZZ_CHECK(!w.name.empty() && w.sport == "cycling" && w.revision == 0);
    } catch (const StructureError &e) {
        FUZZ_CHECK(e.message().size() <= 400);
        if (count > StructureValidator::maxItems)
            FUZZ_CHECK(e.message() == "un entrenamiento tiene como máximo 200 elementos y este tiene " +
                                          std::to_string(*count));
    }
    return 0;
}
