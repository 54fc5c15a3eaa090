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
    std::optional<std::string> name = std::nullopt;
    double watts = 0;

    static constexpr std::string_view schemaName = "MetabolicCandidateOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &MetabolicCandidateOut::activity_id),
                          field("date", &MetabolicCandidateOut::date),
                          field("name", &MetabolicCandidateOut::name),
                          field("watts", &MetabolicCandidateOut::watts)};
    }

    friend bool operator==(const MetabolicCandidateOut &, const MetabolicCandidateOut &) = default;
};

} // namespace taldo::api
