#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One stored profile version.
struct MetabolicVersionOut {
    std::string archetype_title;
    std::string created_at;
    double fatmax_w = 0;
    std::string fit_status;
    std::string id;
    bool in_force = false;
    std::string method;
    std::string tested_on;
    double threshold_w = 0;
    double vlamax = 0;
    double vo2max = 0;

    static constexpr std::string_view schemaName = "MetabolicVersionOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("archetype_title", &MetabolicVersionOut::archetype_title),
                          field("created_at", &MetabolicVersionOut::created_at),
                          field("fatmax_w", &MetabolicVersionOut::fatmax_w),
                          field("fit_status", &MetabolicVersionOut::fit_status),
                          field("id", &MetabolicVersionOut::id),
                          field("in_force", &MetabolicVersionOut::in_force),
                          field("method", &MetabolicVersionOut::method),
                          field("tested_on", &MetabolicVersionOut::tested_on),
                          field("threshold_w", &MetabolicVersionOut::threshold_w),
                          field("vlamax", &MetabolicVersionOut::vlamax),
                          field("vo2max", &MetabolicVersionOut::vo2max)};
    }

    friend bool operator==(const MetabolicVersionOut &, const MetabolicVersionOut &) = default;
};

} // namespace taldo::api
