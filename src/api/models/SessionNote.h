/*
 * Keeps one note's text, origin and flags as a plain value, with a table that pairs its members
 * with JSON keys.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One note on a done session.
struct SessionNote {
    std::string activity_id;
    std::optional<std::string> at = std::nullopt;
    // `carried` and `coach` are neighbours of the same type, so swapping them in a positional
    // initialiser still compiles.
    bool carried = false;
    bool coach = false;
    std::string source;
    std::string text;

    static constexpr std::string_view schemaName = "SessionNote";

    // Each key repeats its member's name; renaming a member alone leaves the key as it was.
    template <class Self = SessionNote>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id), field("at", &Self::at),
                          field("carried", &Self::carried), field("coach", &Self::coach),
                          field("source", &Self::source), field("text", &Self::text)};
    }

    friend bool operator==(const SessionNote &, const SessionNote &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::SessionNote);
