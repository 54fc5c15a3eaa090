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
    double mean_7d = 0;
    std::string measured_at;
    std::int64_t n_7d = 0;
    std::string source;

    static constexpr std::string_view schemaName = "ProfileWeightPoint";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("day", &ProfileWeightPoint::day),
                          field("kg", &ProfileWeightPoint::kg),
                          field("mean_7d", &ProfileWeightPoint::mean_7d),
                          field("measured_at", &ProfileWeightPoint::measured_at),
                          field("n_7d", &ProfileWeightPoint::n_7d),
                          field("source", &ProfileWeightPoint::source)};
    }

    friend bool operator==(const ProfileWeightPoint &, const ProfileWeightPoint &) = default;
};

} // namespace taldo::api
