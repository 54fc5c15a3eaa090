/*
 * Turns the bytes of a workout file into a new library workout, and a library workout into JSON
 * bytes. The extension alone picks the reader, and the content is not used to guess another. Each
 * reader fills the same intermediate value, from which the import builds the workout, settling its
 * name and cleaning its description in one place for all formats.
 */
#include "sync/WorkoutFiles.h"

#include "core/fit/FitWorkoutReader.h"
#include "core/import/MRCImporter.h"
#include "core/import/ZWOImporter.h"
#include "core/structure/JsonItemCount.h"
#include "core/structure/LibraryWorkoutFile.h"
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"
#include "sync/CreatePlannedPayload.h"
#include "sync/TextLines.h"

#include <QString>

namespace taldo::sync::WorkoutFiles {
namespace {

// The name, description and structure of a planned session's JSON.
struct PlannedJSON {
    std::optional<std::string> name;
    std::optional<std::string> description;
    core::LocalStructure structure;

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("name", &PlannedJSON::name), field("description", &PlannedJSON::description),
                          field("structure", &PlannedJSON::structure)};
    }
};

// What a reader yields before the workout is built. The defaults stand for what a form does not
// carry: a bare structure or a planned session counts as of taldo origin, with no folder or tags.
struct Read {
    std::optional<std::string> name;
    std::string description;
    core::LocalStructure structure;
    core::WorkoutOrigin origin = core::WorkoutOrigin::taldo;
    std::optional<std::string> folder;
    std::vector<std::string> tags;
};

// These formats bring no folder and no tags, so both stay empty.
Read fromImported(core::ImportedWorkout imported)
{
    return {std::move(imported.name), std::move(imported.description), std::move(imported.structure), imported.origin,
            std::nullopt, {}};
}

// Latin-1 gives every byte a character, so any file reads as text.
std::string asText(std::span<const std::uint8_t> data)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data.data()), data.size());
    if (core::text::isValidUtf8(bytes))
        return std::string(bytes);
    // A lone byte E9 is not valid UTF-8; read as Latin-1 it is U+00E9 and comes out as the two
    // bytes C3 A9.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

// The three JSON forms are tried in turn on one decoded document. A file
// past the item limit is refused by its count alone, before it is decoded:
// decoding costs many times the file in time and memory.
Read fromJson(std::span<const std::uint8_t> data)
{
    const std::string_view text(reinterpret_cast<const char *>(data.data()), data.size());
    // One message for three failures: no item count, text that does not parse, and a document that
    // fits none of the three forms.
    const auto notAWorkout = [] {
        return core::StructureError(
            "el archivo JSON no es un entrenamiento exportado ni una estructura de TALDO");
    };
    const auto count = core::jsonItemCount(text);
    if (!count)
        throw notAWorkout();
    core::StructureValidator::validateItemCount(*count);
    core::json::Json document;
    try {
        document = core::json::parse(text);
    } catch (const core::json::DecodeError &) {
        throw notAWorkout();
    }

    Read read;
    // The order is exported workout, bare structure, planned session, and the first form that
    // decodes wins. Only a DecodeError leads on to the next one; another kind of exception leaves
    // the function at once.
    try {
        auto exported = core::LibraryWorkoutFile::decode(document);
        read = {std::move(exported.name), std::move(exported.description), std::move(exported.structure),
                exported.origin, std::move(exported.folder), std::move(exported.tags)};
    } catch (const core::json::DecodeError &) {
        try {
            read.structure = core::json::decode<core::LocalStructure>(document);
        } catch (const core::json::DecodeError &) {
            try {
                auto planned = core::json::decode<PlannedJSON>(document);
                read.name = std::move(planned.name);
                // A planned session without a description gets an empty one.
                read.description = planned.description.value_or("");
                read.structure = std::move(planned.structure);
            } catch (const core::json::DecodeError &) {
                throw notAWorkout();
            }
        }
    }
    // The three forms meet here, so the structure is validated whichever of them was decoded.
    core::StructureValidator::validate(read.structure);
    return read;
}

} // namespace

core::LibraryWorkout importWorkout(std::span<const std::uint8_t> data, std::string_view fileExtension,
                                   const std::string &fallbackName, core::Instant now)
{
    const std::string extension = core::text::lowercased(fileExtension);
    Read read;
    if (extension == "zwo") {
        read = fromImported(core::ZWOImporter::parse(data));
    } else if (extension == "mrc" || extension == "erg") {
        // MRC and ERG share one parser; the origin passed in records which extension the file had.
        const auto origin = extension == "erg" ? core::WorkoutOrigin::erg : core::WorkoutOrigin::mrc;
        read = fromImported(core::MRCImporter::parse(asText(data), origin));
    } else if (extension == "fit") {
        // A FIT file supplies only a name and a structure, so the description stays empty.
        auto workout = core::FitWorkoutReader::read(data);
        read.name = std::move(workout.name);
        read.structure = std::move(workout.structure);
        read.origin = core::WorkoutOrigin::fit;
    } else if (extension == "json") {
        read = fromJson(data);
    } else {
        // Shows the extension as the caller gave it, not the lower-cased copy.
        throw core::StructureError("formato no compatible: ." + std::string(fileExtension) +
                                   " (usa .zwo, .mrc, .erg, .fit o .json)");
    }

    core::LibraryWorkout out;
    out.id = core::Uuid::random();
    // A missing name and one made only of spaces and breaks both end up empty here and give way to
    // the fallback. The view points into `read.name`, which must stay unchanged until the name is
    // copied below.
    const std::string_view name = read.name ? TextLines::trimSpaceAndBreaks(*read.name) : std::string_view();
    out.name = name.empty() ? fallbackName : std::string(name);
    out.description = stripMarker(read.description);
    out.sport = "cycling";
    out.structure = std::move(read.structure);
    out.revision = 0;
    out.folder = std::move(read.folder);
    out.tags = std::move(read.tags);
    out.origin = read.origin;
    out.created_at = now;
    out.updated_at = now;
    return out;
}

std::string stripMarker(std::string_view text)
{
    // Works from the end and stops at the first line that is neither blank nor a marker. With the
    // lines "Easy", "" and an indented marker, the marker goes first, then the blank line, and
    // "Easy" remains. A marker with other text below it stays. If every line goes, the result is
    // an empty string.
    auto lines = TextLines::splitAtLineFeeds(text);
    while (!lines.empty() &&
           (TextLines::isBlank(lines.back()) ||
            TextLines::startsCanonicallyWith(TextLines::trimHorizontal(lines.back()), CreatePlannedPayload::markerPrefix)))
        lines.pop_back();
    return TextLines::joinWithLineFeeds(lines);
}

std::vector<std::uint8_t> exportJSON(const core::LibraryWorkout &workout)
{
    // The vector holds exactly the bytes of the text, with no terminating zero.
    const std::string text = workout.fileJson();
    return {text.begin(), text.end()};
}

} // namespace taldo::sync::WorkoutFiles
