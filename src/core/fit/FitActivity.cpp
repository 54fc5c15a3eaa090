/*
 * Tells whether a ride has two or more power or cadence sources, by counting those FitDev finds in
 * its samples.
 */
#include "core/fit/FitActivity.h"

#include "core/fit/FitDev.h"
#include "core/support/RecordCoding.h"

namespace taldo::core {

bool FitActivity::hasDualPower() const { return FitDev::multiSources(samples, MultiMetric::power).size() >= 2; }

bool FitActivity::hasDualCadence() const { return FitDev::multiSources(samples, MultiMetric::cadence).size() >= 2; }

} // namespace taldo::core

TALDO_RECORD_CODER(taldo::core::FitActivity);
