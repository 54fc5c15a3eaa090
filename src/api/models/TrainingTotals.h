#pragma once

#include "api/models/ZoneTotals.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The totals of one day's sessions.
struct TrainingTotals {
    std::optional<double> ascent_m = std::nullopt;
    std::int64_t ascent_sessions = 0;
    std::optional<double> distance_m = std::nullopt;
    std::int64_t distance_sessions = 0;
    double duration_s = 0;
    std::optional<std::vector<double>> hr_zone_s = std::nullopt;
    std::optional<double> kj = std::nullopt;
    std::int64_t kj_sessions = 0;
    std::int64_t long_sessions = 0;
    std::int64_t sessions = 0;
    std::optional<double> tss = std::nullopt;
    std::int64_t tss_sessions = 0;
    std::int64_t zone_sessions = 0;
    std::vector<ZoneTotals> zones;

    static constexpr std::string_view schemaName = "TrainingTotals";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("ascent_m", &TrainingTotals::ascent_m),
                          field("ascent_sessions", &TrainingTotals::ascent_sessions),
                          field("distance_m", &TrainingTotals::distance_m),
                          field("distance_sessions", &TrainingTotals::distance_sessions),
                          field("duration_s", &TrainingTotals::duration_s),
                          field("hr_zone_s", &TrainingTotals::hr_zone_s),
                          field("kj", &TrainingTotals::kj),
                          field("kj_sessions", &TrainingTotals::kj_sessions),
                          field("long_sessions", &TrainingTotals::long_sessions),
                          field("sessions", &TrainingTotals::sessions),
                          field("tss", &TrainingTotals::tss),
                          field("tss_sessions", &TrainingTotals::tss_sessions),
                          field("zone_sessions", &TrainingTotals::zone_sessions),
                          field("zones", &TrainingTotals::zones)};
    }

    friend bool operator==(const TrainingTotals &, const TrainingTotals &) = default;
};

} // namespace taldo::api
