/*
 * Groups the figures of one kind with the thresholds beside them. TrainingTotals holds a vector of
 * these, so comparing two totals goes down through this level to the thresholds.
 */
#pragma once

#include "api/models/ZoneThresholdRef.h"
#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The time spent in the zones of one kind over the day.
struct ZoneTotals {
    std::string kind;
    // The position counts in a comparison: {60, 30} and {30, 60} are different.
    std::vector<double> seconds;
    std::int64_t sessions = 0;
    std::vector<ZoneThresholdRef> thresholds;

    static constexpr std::string_view schemaName = "ZoneTotals";

    template <class Self = ZoneTotals>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("kind", &Self::kind), field("seconds", &Self::seconds),
                          field("sessions", &Self::sessions),
                          field("thresholds", &Self::thresholds)};
    }

    // Relies on the == of ZoneThresholdRef: without that one, this defaulted operator would be
    // deleted.
    friend bool operator==(const ZoneTotals &, const ZoneTotals &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ZoneTotals);
