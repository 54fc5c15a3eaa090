/*
 * Holds a registration request with the same three inputs as CalibEvaluateIn, plus an optional
 * finding. It carries no evaluation result, only what identifies one.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// Asks the platform to register the result of an evaluated threshold test.
struct CalibRegisterIn {
    std::string activity_id;
    std::optional<std::string> finding_id = std::nullopt;
    std::string protocol_id;
    // An integer, while the start in CalibSegmentOut is a double. Copying a segment start of 12.7
    // into this member would store 12.
    std::optional<std::int64_t> start_s = std::nullopt;

    static constexpr std::string_view schemaName = "CalibRegisterIn";

    template <class Self = CalibRegisterIn>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("finding_id", &Self::finding_id),
                          field("protocol_id", &Self::protocol_id),
                          field("start_s", &Self::start_s)};
    }

    friend bool operator==(const CalibRegisterIn &, const CalibRegisterIn &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibRegisterIn);
