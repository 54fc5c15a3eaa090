/*
 * Carries a day's figures as plain data, nesting ZoneTotals, which in turn nests ZoneThresholdRef.
 * The members are listed through the tuple of fields(), where the string is the key and the member
 * pointer tells where the value lives.
 */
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
    // No value and 0 stay apart: an empty optional does not equal one that holds 0.
    std::optional<double> ascent_m = std::nullopt;
    std::int64_t ascent_sessions = 0;
    std::optional<double> distance_m = std::nullopt;
    std::int64_t distance_sessions = 0;
    double duration_s = 0;
    // Has three states: no vector, an empty one and one with figures. The first two compare
    // unequal.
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

    template <class Self = TrainingTotals>
    static auto fields()
    {
        using core::json::field;
        // A new member needs its own entry here: the compiler does not ask for it, while the
        // defaulted == picks the member up by itself.
        return std::tuple{field("ascent_m", &Self::ascent_m),
                          field("ascent_sessions", &Self::ascent_sessions),
                          field("distance_m", &Self::distance_m),
                          field("distance_sessions", &Self::distance_sessions),
                          field("duration_s", &Self::duration_s),
                          field("hr_zone_s", &Self::hr_zone_s),
                          field("kj", &Self::kj),
                          field("kj_sessions", &Self::kj_sessions),
                          field("long_sessions", &Self::long_sessions),
                          field("sessions", &Self::sessions),
                          field("tss", &Self::tss),
                          field("tss_sessions", &Self::tss_sessions),
                          field("zone_sessions", &Self::zone_sessions),
                          field("zones", &Self::zones)};
    }

    // Doubles compare exactly, so 0.1 + 0.2 and 0.3 differ, and a NaN makes a record unequal even
    // to its own copy.
    friend bool operator==(const TrainingTotals &, const TrainingTotals &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainingTotals);
