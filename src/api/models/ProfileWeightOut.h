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
    std::optional<ProfileWeightPoint> current = std::nullopt;
    std::vector<ProfilePerKgOut> per_kg;
    std::vector<ProfileWeightPoint> points;
    std::vector<ProfileWeighInOut> recent;
    std::optional<std::string> unit = std::nullopt;

    static constexpr std::string_view schemaName = "ProfileWeightOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("current", &ProfileWeightOut::current),
                          field("per_kg", &ProfileWeightOut::per_kg),
                          field("points", &ProfileWeightOut::points),
                          field("recent", &ProfileWeightOut::recent), field("unit", &ProfileWeightOut::unit)};
    }

    friend bool operator==(const ProfileWeightOut &, const ProfileWeightOut &) = default;
};

} // namespace taldo::api
