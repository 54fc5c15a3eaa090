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
    std::optional<bool> accepted = std::nullopt;
    std::optional<std::string> activity_date = std::nullopt;
    std::optional<std::string> activity_id = std::nullopt;
    std::optional<double> coverage = std::nullopt;
    std::int64_t duration_s = 0;
    std::optional<std::int64_t> max_gap_s = std::nullopt;
    double mean_power_w = 0;
    std::optional<std::string> note = std::nullopt;
    std::optional<double> predicted_w = std::nullopt;
    std::optional<double> residual_pct = std::nullopt;

    static constexpr std::string_view schemaName = "MetabolicTrialOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("accepted", &MetabolicTrialOut::accepted),
                          field("activity_date", &MetabolicTrialOut::activity_date),
                          field("activity_id", &MetabolicTrialOut::activity_id),
                          field("coverage", &MetabolicTrialOut::coverage),
                          field("duration_s", &MetabolicTrialOut::duration_s),
                          field("max_gap_s", &MetabolicTrialOut::max_gap_s),
                          field("mean_power_w", &MetabolicTrialOut::mean_power_w),
                          field("note", &MetabolicTrialOut::note),
                          field("predicted_w", &MetabolicTrialOut::predicted_w),
                          field("residual_pct", &MetabolicTrialOut::residual_pct)};
    }

    friend bool operator==(const MetabolicTrialOut &, const MetabolicTrialOut &) = default;
};

} // namespace taldo::api
