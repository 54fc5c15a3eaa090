/*
 * Places a segment by start and duration, and gives its value together with a label and unit.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One measured segment of the evaluated ride.
struct CalibSegmentOut {
    // Absent is not zero here; averaging segments must skip the empty ones or the mean is pulled
    // down.
    std::optional<double> avg_hr = std::nullopt;
    std::optional<double> distance_m = std::nullopt;
    double duration_s = 0;
    std::string label;
    // No end is stored. It follows from adding duration_s, so a start of 600 and a duration of
    // 1200 end at 1800.
    double start_s = 0;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "CalibSegmentOut";

    template <class Self = CalibSegmentOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avg_hr", &Self::avg_hr),
                          field("distance_m", &Self::distance_m),
                          field("duration_s", &Self::duration_s),
                          field("label", &Self::label),
                          field("start_s", &Self::start_s),
                          field("unit", &Self::unit),
                          field("value", &Self::value)};
    }

    friend bool operator==(const CalibSegmentOut &, const CalibSegmentOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibSegmentOut);
