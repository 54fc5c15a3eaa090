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
    std::vector<ProfileZoneOut> zones;

    static constexpr std::string_view schemaName = "ProfileZoneProposalOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("finding_id", &ProfileZoneProposalOut::finding_id),
                          field("value", &ProfileZoneProposalOut::value),
                          field("zones", &ProfileZoneProposalOut::zones)};
    }

    friend bool operator==(const ProfileZoneProposalOut &, const ProfileZoneProposalOut &) = default;
};

} // namespace taldo::api
