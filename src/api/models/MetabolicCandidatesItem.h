/*
 * Joins a duration to its list of rides and to at most one preferred ride, and is the element type
 * of the list in MetabolicCandidatesOut.
 */
#pragma once

#include "api/models/MetabolicCandidateOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The candidate rides for one test duration.
struct MetabolicCandidatesItem {
    // A copy of its own and not a reference into rides, so changing one leaves the other as it
    // was. Check it before use, even when rides has entries.
    std::optional<MetabolicCandidateOut> best = std::nullopt;
    std::int64_t duration_s = 0;
    std::vector<MetabolicCandidateOut> rides;

    static constexpr std::string_view schemaName = "MetabolicCandidatesItem";

    template <class Self = MetabolicCandidatesItem>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("best", &Self::best),
                          field("duration_s", &Self::duration_s),
                          field("rides", &Self::rides)};
    }

    friend bool operator==(const MetabolicCandidatesItem &, const MetabolicCandidatesItem &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicCandidatesItem);
