#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One recorded weigh-in.
struct ProfileWeighInOut {
    bool deletable = false;
    std::string id;
    double kg = 0;
    std::string measured_at;
    std::string source;

    static constexpr std::string_view schemaName = "ProfileWeighInOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("deletable", &ProfileWeighInOut::deletable),
                          field("id", &ProfileWeighInOut::id), field("kg", &ProfileWeighInOut::kg),
                          field("measured_at", &ProfileWeighInOut::measured_at),
                          field("source", &ProfileWeighInOut::source)};
    }

    friend bool operator==(const ProfileWeighInOut &, const ProfileWeighInOut &) = default;
};

} // namespace taldo::api
