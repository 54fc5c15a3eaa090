#pragma once

#include "core/structure/LibraryWorkout.h"
#include "core/support/Instant.h"

#include <optional>

namespace taldo::sync {

// Checks and stamps a library workout before the library stores it.
namespace LibraryEditing {

// The name trimmed (and required), the structure valid, a blank folder
// absent, the tags trimmed and blank ones dropped, the revision one above
// the stored copy's (1 for a new workout), the creation time kept from the
// stored copy and the update time `now`. Throws StructureError.
core::LibraryWorkout prepareSave(const core::LibraryWorkout &edited, const std::optional<core::LibraryWorkout> &stored,
                                 core::Instant now);

} // namespace LibraryEditing
} // namespace taldo::sync
