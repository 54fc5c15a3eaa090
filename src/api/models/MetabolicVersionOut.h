/*
 * Describes one stored version as flat text, numbers and a flag. No member is optional, so a
 * default-built value has empty strings, zeros and false rather than an unset state. The field
 * table lists the same members for the record coder.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One stored profile version.
struct MetabolicVersionOut {
    std::string archetype_title;
    // Kept as text with no parsing here, so two spellings of the same moment compare unequal.
    std::string created_at;
    double fatmax_w = 0;
    std::string fit_status;
    std::string id;
    bool in_force = false;
    std::string method;
    std::string tested_on;
    // A 0 here may be just the default, since the type has no separate way to say that no value
    // was given.
    double threshold_w = 0;
    double vlamax = 0;
    double vo2max = 0;

    static constexpr std::string_view schemaName = "MetabolicVersionOut";

    template <class Self = MetabolicVersionOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("archetype_title", &Self::archetype_title),
                          field("created_at", &Self::created_at),
                          field("fatmax_w", &Self::fatmax_w),
                          field("fit_status", &Self::fit_status),
                          field("id", &Self::id),
                          field("in_force", &Self::in_force),
                          field("method", &Self::method),
                          field("tested_on", &Self::tested_on),
                          field("threshold_w", &Self::threshold_w),
                          field("vlamax", &Self::vlamax),
                          field("vo2max", &Self::vo2max)};
    }

    friend bool operator==(const MetabolicVersionOut &, const MetabolicVersionOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicVersionOut);
