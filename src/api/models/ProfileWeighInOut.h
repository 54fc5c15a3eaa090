/*
 * Describes a recorded weigh-in with its id, weight, time and source; ProfileWeightOut lists such
 * records in recent.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One recorded weigh-in.
struct ProfileWeighInOut {
    // Starts as false, so a weigh-in counts as not deletable until the filling code says
    // otherwise.
    bool deletable = false;
    std::string id;
    double kg = 0;
    std::string measured_at;
    std::string source;

    static constexpr std::string_view schemaName = "ProfileWeighInOut";

    template <class Self = ProfileWeighInOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("deletable", &Self::deletable),
                          field("id", &Self::id), field("kg", &Self::kg),
                          field("measured_at", &Self::measured_at),
                          field("source", &Self::source)};
    }

    friend bool operator==(const ProfileWeighInOut &, const ProfileWeighInOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileWeighInOut);
