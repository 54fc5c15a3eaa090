#pragma once

// Turns a workout structure into what is played and what is sent:
// - compile(): the playable TrainerProgram, repeats unrolled, targets in
//   watts and beats per minute from the athlete's thresholds;
// - toTaldoStructure(): the structure the server's calendar accepts (no
//   ramps, no control, at most 200 top-level items).

#include "core/program/LiveRules.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LocalStructure.h"
#include "core/structure/Thresholds.h"
#include "core/structure/WorkoutText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::core::TimelineCompiler {

// The notes that mark an all-out step (the text language's "all-out").
inline constexpr std::string_view allOutNotes = WorkoutText::allOutNote;
// The protocol id of the ramp test, whose work steps watch for ramp failure.
inline constexpr std::string_view rampProtocol = "bike_ramp";

// The steps in riding order, each repeat written out `times` times.
std::vector<LocalStep> flatten(const LocalStructure &structure);

// The thresholds a program records as used (every present value, origin "manual").
std::vector<ThresholdUsed> used(const Thresholds &thresholds);

// Throws the validator's StructureError, or MissingThreshold ("ftp", "lthr",
// "hr_max") for the first step that needs a threshold the athlete lacks.
TrainerProgram compile(const LocalStructure &structure, const Thresholds &thresholds, const LiveRules &rules,
                       const std::string &title, const std::string &kind, const std::string &on,
                       const std::optional<std::string> &protocolId = std::nullopt);

// ---- the server's structure ------------------------------------------------------

inline constexpr double firstSubstep_s = 15;
inline constexpr double secondSubstep_s = 30;
inline constexpr std::int64_t elementLimit = 200;
inline constexpr std::size_t repeatSizeKept = 50;

// Throws StructureError: the validator's, or too many elements even with
// 30-s sub-steps (counted before anything is built).
LocalStructure toTaldoStructure(const LocalStructure &structure);

// Every ramp step cut into fixed-target sub-steps of `substep_s` seconds.
LocalStructure expandRamps(const LocalStructure &structure, double substep_s);
// One step's sub-steps (the step alone when it is not cut; none when its
// length rounds to no sub-step).
std::vector<LocalStep> expand(const LocalStep &step, double substep_s);
// Ramp and control dropped, repeats of more than 50 steps unrolled.
std::vector<LocalItem> taldoItems(const LocalStructure &structure);

} // namespace taldo::core::TimelineCompiler
