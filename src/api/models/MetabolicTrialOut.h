/*
 * Keeps one trial together with the figures reported for it. Duration and mean power are plain
 * numbers that start at 0, while the verdict, the text and the other figures are optional and
 * start unset. The field table hands both kinds to the record coder in one tuple.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One trial of a fitted profile, with the platform's verdict and fit figures.
struct MetabolicTrialOut {
    // Three states: unset, false and true. Test has_value() before reading it, because a bare if
    // on the optional is also true for a stored false.
    std::optional<bool> accepted = std::nullopt;
    std::optional<std::string> activity_date = std::nullopt;
    std::optional<std::string> activity_id = std::nullopt;
    std::optional<double> coverage = std::nullopt;
    std::int64_t duration_s = 0;
    std::optional<std::int64_t> max_gap_s = std::nullopt;
    double mean_power_w = 0;
    std::optional<std::string> note = std::nullopt;
    std::optional<double> predicted_w = std::nullopt;
    // Stored as given; changing mean_power_w or predicted_w does not recompute it.
    std::optional<double> residual_pct = std::nullopt;

    static constexpr std::string_view schemaName = "MetabolicTrialOut";

    template <class Self = MetabolicTrialOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("accepted", &Self::accepted),
                          field("activity_date", &Self::activity_date),
                          field("activity_id", &Self::activity_id),
                          field("coverage", &Self::coverage),
                          field("duration_s", &Self::duration_s),
                          field("max_gap_s", &Self::max_gap_s),
                          field("mean_power_w", &Self::mean_power_w),
                          field("note", &Self::note),
                          field("predicted_w", &Self::predicted_w),
                          field("residual_pct", &Self::residual_pct)};
    }

    // An unset optional equals another unset one but not a stored 0.
    friend bool operator==(const MetabolicTrialOut &, const MetabolicTrialOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicTrialOut);
