/*
 * Names a protocol to plan and, if the caller has one, a date.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// Asks the platform to plan a threshold test on a day.
struct CalibScheduleTestIn {
    // Leaving this at nullopt states that no date was chosen. An empty string is an engaged value
    // and compares unequal to it, so do not use one for the other.
    std::optional<std::string> date = std::nullopt;
    std::string protocol_id;

    static constexpr std::string_view schemaName = "CalibScheduleTestIn";

    template <class Self = CalibScheduleTestIn>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("date", &Self::date),
                          field("protocol_id", &Self::protocol_id)};
    }

    friend bool operator==(const CalibScheduleTestIn &, const CalibScheduleTestIn &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibScheduleTestIn);
