/*
 * Prepares an edited workout for storing by checking it first, then normalising and stamping a
 * copy. A failed check throws before the copy is made, and the inputs stay untouched.
 */
#include "sync/LibraryEditing.h"

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "sync/TextLines.h"

namespace taldo::sync::LibraryEditing {

core::LibraryWorkout prepareSave(const core::LibraryWorkout &edited, const std::optional<core::LibraryWorkout> &stored,
                                 core::Instant now)
{
    const std::string_view name = TextLines::trimSpaceAndBreaks(edited.name);
    if (name.empty())
        throw core::StructureError("el entrenamiento necesita un nombre");
    core::StructureValidator::validate(edited.structure);

    core::LibraryWorkout out = edited;
    out.name = std::string(name);
    if (out.folder && TextLines::isBlank(*out.folder))
        out.folder.reset();
    out.tags.clear();
    for (const auto &tag : edited.tags)
        if (const auto trimmed = TextLines::trimHorizontal(tag); !trimmed.empty())
            out.tags.emplace_back(trimmed);
    // Revision 4 in the store gives 5, whatever revision the edited copy carries; the creation
    // time likewise comes from the store when there is one.
    out.revision = stored ? stored->revision + 1 : 1;
    out.created_at = stored ? stored->created_at : edited.created_at;
    out.updated_at = now;
    return out;
}

} // namespace taldo::sync::LibraryEditing
