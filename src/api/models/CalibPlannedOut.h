/*
 * Describes a planned test session by id, date and sport, plus details that may be absent.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The planned test session the platform created.
struct CalibPlannedOut {
    std::string date;
    // An unknown length is nullopt, which keeps it apart from a length of 0 seconds.
    std::optional<double> duration_s = std::nullopt;
    std::string id;
    std::optional<std::string> name = std::nullopt;
    // Missing and empty are two states here: nullopt differs from an engaged empty string, so
    // checking empty() alone is not enough.
    std::optional<std::string> plan_id = std::nullopt;
    std::string sport;

    static constexpr std::string_view schemaName = "CalibPlannedOut";

    template <class Self = CalibPlannedOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("date", &Self::date),       field("duration_s", &Self::duration_s),
            field("id", &Self::id),           field("name", &Self::name),
            field("plan_id", &Self::plan_id), field("sport", &Self::sport)};
    }

    friend bool operator==(const CalibPlannedOut &, const CalibPlannedOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibPlannedOut);
