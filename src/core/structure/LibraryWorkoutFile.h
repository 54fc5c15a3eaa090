#pragma once

#include "core/structure/LibraryWorkout.h"
#include "core/support/Record.h"

namespace taldo::core::LibraryWorkoutFile {

// The exported workout file's form read from a document already parsed, for
// a reader that tries it and other forms on one document. Throws
// json::DecodeError; dates must be ISO 8601 text without a fraction.
LibraryWorkout decode(const json::Json &document);

} // namespace taldo::core::LibraryWorkoutFile
