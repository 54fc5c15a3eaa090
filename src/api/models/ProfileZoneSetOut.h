/*
 * Identifies the zone set of a table by id and effective_from, with an optional basis value and a
 * list of warnings; the zones themselves are not here but in ProfileZoneTableOut.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The zone set behind a table.
struct ProfileZoneSetOut {
    std::optional<double> basis_value = std::nullopt;
    std::optional<std::string> created_at = std::nullopt;
    std::string effective_from;
    std::string id;
    // An empty list is the state without warnings; there is no separate absent state, unlike for
    // basis_value and created_at.
    std::vector<std::string> warnings;

    static constexpr std::string_view schemaName = "ProfileZoneSetOut";

    template <class Self = ProfileZoneSetOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("basis_value", &Self::basis_value),
                          field("created_at", &Self::created_at),
                          field("effective_from", &Self::effective_from),
                          field("id", &Self::id),
                          field("warnings", &Self::warnings)};
    }

    friend bool operator==(const ProfileZoneSetOut &, const ProfileZoneSetOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileZoneSetOut);
