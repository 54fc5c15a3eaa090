/*
 * Holds the planned and the done figures of a week, plus percentages and a verdict, as plain data.
 * Nothing is computed here, so the percentages are whatever the filling code stored and do not
 * follow when a figure changes. fields() exposes the members under their JSON names, and equality
 * compares them one by one.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The compliance of one calendar week, planned against done.
struct PlanWeek {
    // An absent percentage is distinct from zero: std::nullopt and 0.0 compare unequal.
    std::optional<double> distance_pct = std::nullopt;
    std::optional<double> done_distance_m = std::nullopt;
    // Unlike the done distance and done_tss, the done duration and both session counts are not
    // optional; a week left untouched reports 0 in them.
    double done_duration_s = 0;
    std::int64_t done_sessions = 0;
    std::optional<double> done_tss = std::nullopt;
    std::optional<double> duration_pct = std::nullopt;
    // Has three states: empty, false and true. Test has_value() before reading the verdict, since
    // a bare if (fulfilled) is also taken for a stored false.
    std::optional<bool> fulfilled = std::nullopt;
    std::optional<double> planned_distance_m = std::nullopt;
    std::optional<double> planned_duration_s = std::nullopt;
    std::int64_t planned_sessions = 0;
    std::optional<double> planned_tss = std::nullopt;
    std::string start;
    std::optional<double> tss_pct = std::nullopt;

    static constexpr std::string_view schemaName = "PlanWeek";

    template <class Self = PlanWeek>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("distance_pct", &Self::distance_pct),
                          field("done_distance_m", &Self::done_distance_m),
                          field("done_duration_s", &Self::done_duration_s),
                          field("done_sessions", &Self::done_sessions),
                          field("done_tss", &Self::done_tss),
                          field("duration_pct", &Self::duration_pct),
                          field("fulfilled", &Self::fulfilled),
                          field("planned_distance_m", &Self::planned_distance_m),
                          field("planned_duration_s", &Self::planned_duration_s),
                          field("planned_sessions", &Self::planned_sessions),
                          field("planned_tss", &Self::planned_tss),
                          field("start", &Self::start),
                          field("tss_pct", &Self::tss_pct)};
    }

    friend bool operator==(const PlanWeek &, const PlanWeek &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanWeek);
