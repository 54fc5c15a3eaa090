/*
 * Carries one trial as a plain value, with a table of names and member pointers for the record
 * coder.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One trial sent for a fit.
struct MetabolicTrialIn {
    // Unset and an empty string are different states and compare unequal.
    std::optional<std::string> activity_id = std::nullopt;
    std::int64_t duration_s = 0;
    double mean_power_w = 0;

    static constexpr std::string_view schemaName = "MetabolicTrialIn";

    template <class Self = MetabolicTrialIn>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("duration_s", &Self::duration_s),
                          field("mean_power_w", &Self::mean_power_w)};
    }

    // Doubles compare exactly, so a power computed as 0.1 + 0.2 does not equal one written as 0.3.
    friend bool operator==(const MetabolicTrialIn &, const MetabolicTrialIn &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicTrialIn);
