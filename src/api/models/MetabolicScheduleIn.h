#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// Asks the platform to plan the metabolic test visits from the day of the first one.
struct MetabolicScheduleIn {
    std::optional<std::vector<std::int64_t>> durations_s = std::nullopt;
    std::string start;

    static constexpr std::string_view schemaName = "MetabolicScheduleIn";

    template <class Self = MetabolicScheduleIn>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("durations_s", &Self::durations_s),
                          field("start", &Self::start)};
    }

    friend bool operator==(const MetabolicScheduleIn &, const MetabolicScheduleIn &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicScheduleIn);
