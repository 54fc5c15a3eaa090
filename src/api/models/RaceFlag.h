/*
 * Carries the reason for a race mark and, optionally, an event name.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// Marks an activity as a race.
struct RaceFlag {
    // There is no boolean in this record, so its presence is the mark; event_name may be empty
    // even then.
    std::optional<std::string> event_name = std::nullopt;
    std::string reason;

    static constexpr std::string_view schemaName = "RaceFlag";

    template <class Self = RaceFlag>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("event_name", &Self::event_name), field("reason", &Self::reason)};
    }

    friend bool operator==(const RaceFlag &, const RaceFlag &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::RaceFlag);
