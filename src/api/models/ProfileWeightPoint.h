/*
 * Pairs a day's weight with mean_7d and n_7d, which are stored and not computed here;
 * ProfileWeightOut uses the type for its current point and its points list.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One body-weight point of a day.
struct ProfileWeightPoint {
    std::string day;
    double kg = 0;
    // Both mean_7d and n_7d start at 0, and neither follows when kg is changed, so the code that
    // fills the point has to set the three together.
    double mean_7d = 0;
    std::string measured_at;
    std::int64_t n_7d = 0;
    std::string source;

    static constexpr std::string_view schemaName = "ProfileWeightPoint";

    template <class Self = ProfileWeightPoint>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("day", &Self::day),
                          field("kg", &Self::kg),
                          field("mean_7d", &Self::mean_7d),
                          field("measured_at", &Self::measured_at),
                          field("n_7d", &Self::n_7d),
                          field("source", &Self::source)};
    }

    friend bool operator==(const ProfileWeightPoint &, const ProfileWeightPoint &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileWeightPoint);
