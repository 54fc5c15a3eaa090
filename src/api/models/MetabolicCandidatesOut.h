#pragma once

#include "api/models/MetabolicCandidatesItem.h"
#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// For each test duration, the rides that could serve as its trial.
struct MetabolicCandidatesOut {
    std::int64_t days = 0;
    std::vector<MetabolicCandidatesItem> items;
    std::string since;

    static constexpr std::string_view schemaName = "MetabolicCandidatesOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("days", &MetabolicCandidatesOut::days),
                          field("items", &MetabolicCandidatesOut::items),
                          field("since", &MetabolicCandidatesOut::since)};
    }

    friend bool operator==(const MetabolicCandidatesOut &, const MetabolicCandidatesOut &) = default;
};

} // namespace taldo::api
