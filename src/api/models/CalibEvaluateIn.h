/*
 * Holds the request that names an activity and a protocol to evaluate, with an optional start.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// Body of an evaluation request.
struct CalibEvaluateIn {
    std::string activity_id;
    std::string protocol_id;
    // A start of 0 is a real value and not the same as nullopt, so code that tests this must use
    // has_value() and not compare the number with zero.
    std::optional<std::int64_t> start_s = std::nullopt;

    static constexpr std::string_view schemaName = "CalibEvaluateIn";

    template <class Self = CalibEvaluateIn>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("protocol_id", &Self::protocol_id),
                          field("start_s", &Self::start_s)};
    }

    friend bool operator==(const CalibEvaluateIn &, const CalibEvaluateIn &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibEvaluateIn);
