#pragma once

#include "core/structure/LibraryWorkout.h"

#include <string_view>

namespace taldo::core {

// Reads the text of an MRC or ERG course file ([COURSE HEADER], [COURSE DATA]
// with minutes and intensity per line, [COURSE TEXT] cues) into a validated
// workout of power steps and ramps. The origin chooses the default unit:
// watts for erg, percent of FTP otherwise; a MINUTES header line overrides it.
// Throws StructureError; a bad data line carries its line number.
namespace MRCImporter {

ImportedWorkout parse(std::string_view text, WorkoutOrigin origin);

} // namespace MRCImporter
} // namespace taldo::core
