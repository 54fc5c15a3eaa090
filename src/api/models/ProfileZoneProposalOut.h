/*
 * Bundles a proposed value with the zones that go with it and the id of a finding;
 * ProfileZoneTableOut carries it as an optional.
 */
#pragma once

#include "api/models/ProfileZoneOut.h"
#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// A proposed change of a table.
struct ProfileZoneProposalOut {
    std::string finding_id;
    double value = 0;
    // Full zones of its own, held apart from the table's list, so storing a proposal leaves the
    // table's zones unchanged.
    std::vector<ProfileZoneOut> zones;

    static constexpr std::string_view schemaName = "ProfileZoneProposalOut";

    template <class Self = ProfileZoneProposalOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("finding_id", &Self::finding_id),
                          field("value", &Self::value),
                          field("zones", &Self::zones)};
    }

    friend bool operator==(const ProfileZoneProposalOut &, const ProfileZoneProposalOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileZoneProposalOut);
