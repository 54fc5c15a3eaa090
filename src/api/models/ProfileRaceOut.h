/*
 * Carries the date, name and slug of a race as plain strings; ProfileOut lists these records in
 * races.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One race of the profile.
struct ProfileRaceOut {
    // Stored as text, so equality compares the characters: two spellings of one day count as
    // different.
    std::string date;
    std::string name;
    std::string slug;

    static constexpr std::string_view schemaName = "ProfileRaceOut";

    template <class Self = ProfileRaceOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("date", &Self::date), field("name", &Self::name),
                          field("slug", &Self::slug)};
    }

    friend bool operator==(const ProfileRaceOut &, const ProfileRaceOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileRaceOut);
