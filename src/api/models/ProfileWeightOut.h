/*
 * Brings together the weight data of a profile: a current point, the day points, the recent
 * weigh-ins and the per-kilogram entries. ProfileOut embeds it by value as weight. The members are
 * held separately, so adding a weigh-in to recent changes neither points nor current.
 */
#pragma once

#include "api/models/ProfilePerKgOut.h"
#include "api/models/ProfileWeighInOut.h"
#include "api/models/ProfileWeightPoint.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The body weight of the athlete profile.
struct ProfileWeightOut {
    // Test it before reading: dereferencing an empty optional is undefined behaviour, and a
    // default-built record has it empty.
    std::optional<ProfileWeightPoint> current = std::nullopt;
    std::vector<ProfilePerKgOut> per_kg;
    std::vector<ProfileWeightPoint> points;
    std::vector<ProfileWeighInOut> recent;
    std::optional<std::string> unit = std::nullopt;

    static constexpr std::string_view schemaName = "ProfileWeightOut";

    template <class Self = ProfileWeightOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("current", &Self::current),
                          field("per_kg", &Self::per_kg),
                          field("points", &Self::points),
                          field("recent", &Self::recent), field("unit", &Self::unit)};
    }

    friend bool operator==(const ProfileWeightOut &, const ProfileWeightOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileWeightOut);
