#pragma once

#include "core/fit/FitLap.h"
#include "core/fit/FitSample.h"
#include "core/program/TrainerProgram.h"
#include "store/RideRecord.h"

#include <vector>

namespace taldo::session {

// The summary of a ride's recorded seconds: averages, work, one average per
// step with its compliance, time in each power zone and distance. Pure.
namespace RideSummaryBuilder {

store::RideSummary build(const core::TrainerProgram &program, const std::vector<core::FitSample> &samples,
                         const std::vector<core::FitLap> &laps, const std::vector<core::Zone> &zones);

} // namespace RideSummaryBuilder
} // namespace taldo::session
