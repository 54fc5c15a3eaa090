#pragma once

#include "core/fit/FitSample.h"

#include <vector>

namespace taldo::store::SampleMerge {

// One list ordered by `t`, one sample per `t`: lists are taken in order and
// samples within each in order, a later sample replacing an earlier one with
// the same `t`. No other field takes part.
std::vector<core::FitSample> merge(const std::vector<std::vector<core::FitSample>> &lists);

// The same for one list taken over (its order is the list order): no copies.
std::vector<core::FitSample> merge(std::vector<core::FitSample> &&list);

} // namespace taldo::store::SampleMerge
