/*
 * Describes a ride by activity, date and watts, and serves MetabolicCandidatesItem both as an
 * entry in its list and as its optional best choice.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One ride that could serve as a trial.
struct MetabolicCandidateOut {
    std::string activity_id;
    std::string date;
    // May be absent, so code that shows the ride needs another text for nullopt; the activity id
    // and date are plain strings.
    std::optional<std::string> name = std::nullopt;
    double watts = 0;

    static constexpr std::string_view schemaName = "MetabolicCandidateOut";

    template <class Self = MetabolicCandidateOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("date", &Self::date),
                          field("name", &Self::name),
                          field("watts", &Self::watts)};
    }

    friend bool operator==(const MetabolicCandidateOut &, const MetabolicCandidateOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicCandidateOut);
