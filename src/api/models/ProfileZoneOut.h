/*
 * Names a zone and gives its limits as lo and hi, with lo_pct and hi_pct beside them; zone tables
 * and proposals hold lists of it.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One named zone of a zone table or of a proposal.
struct ProfileZoneOut {
    // The four limits are optional one by one, so a zone can have lo at 150 and hi empty; test a
    // limit before using it.
    std::optional<double> hi = std::nullopt;
    std::optional<double> hi_pct = std::nullopt;
    std::optional<double> lo = std::nullopt;
    std::optional<double> lo_pct = std::nullopt;
    std::string name;

    static constexpr std::string_view schemaName = "ProfileZoneOut";

    template <class Self = ProfileZoneOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("hi", &Self::hi), field("hi_pct", &Self::hi_pct),
                          field("lo", &Self::lo), field("lo_pct", &Self::lo_pct),
                          field("name", &Self::name)};
    }

    friend bool operator==(const ProfileZoneOut &, const ProfileZoneOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileZoneOut);
