#pragma once

#include "api/models/MetabolicAnchorOut.h"
#include "api/models/MetabolicArchetypeOut.h"
#include "api/models/MetabolicEconomyRefOut.h"
#include "api/models/MetabolicRadarAxisOut.h"
#include "api/models/MetabolicRangeOut.h"
#include "api/models/MetabolicTrialOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One fitted metabolic profile.
struct MetabolicProfileOut {
    std::optional<MetabolicAnchorOut> anchored_to_ftp = std::nullopt;
    MetabolicArchetypeOut archetype;
    bool bound_hit = false;
    std::string constants_hash;
    std::optional<double> cp_w = std::nullopt;
    std::optional<std::string> created_at = std::nullopt;
    std::optional<MetabolicEconomyRefOut> economy = std::nullopt;
    std::optional<std::string> economy_label = std::nullopt;
    std::optional<double> effectiveness = std::nullopt;
    std::optional<std::int64_t> effectiveness_runs = std::nullopt;
    double epcr_j = 0;
    double fatmax90_hi_w = 0;
    double fatmax90_lo_w = 0;
    std::optional<double> fatmax_pace_s_km = std::nullopt;
    double fatmax_w = 0;
    std::string fit_status;
    std::optional<std::string> id = std::nullopt;
    std::string label;
    double map_w = 0;
    double mass_kg = 0;
    double max_relative_error = 0;
    std::string method;
    double mfo_g_h = 0;
    std::string model_version;
    std::string origin;
    double oxygen_intercept = 0;
    double oxygen_slope = 0;
    std::optional<std::string> power_source = std::nullopt;
    std::optional<std::string> power_source_label = std::nullopt;
    std::vector<MetabolicRadarAxisOut> radar;
    std::vector<MetabolicRangeOut> ranges;
    double rms_relative_error = 0;
    double scaled_jacobian_condition = 0;
    std::optional<std::int64_t> scenarios_attempts = std::nullopt;
    std::optional<std::int64_t> scenarios_retained = std::nullopt;
    std::string sport;
    std::string tested_on;
    std::optional<double> threshold_pace_s_km = std::nullopt;
    double threshold_w = 0;
    double threshold_w_kg = 0;
    std::vector<MetabolicTrialOut> trials;
    double utilization = 0;
    double vlamax = 0;
    double vo2max = 0;
    double vo2max_l_min = 0;
    std::vector<std::string> warnings;
    std::optional<double> wprime_j = std::nullopt;

    static constexpr std::string_view schemaName = "MetabolicProfileOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("anchored_to_ftp", &MetabolicProfileOut::anchored_to_ftp),
                          field("archetype", &MetabolicProfileOut::archetype),
                          field("bound_hit", &MetabolicProfileOut::bound_hit),
                          field("constants_hash", &MetabolicProfileOut::constants_hash),
                          field("cp_w", &MetabolicProfileOut::cp_w),
                          field("created_at", &MetabolicProfileOut::created_at),
                          field("economy", &MetabolicProfileOut::economy),
                          field("economy_label", &MetabolicProfileOut::economy_label),
                          field("effectiveness", &MetabolicProfileOut::effectiveness),
                          field("effectiveness_runs", &MetabolicProfileOut::effectiveness_runs),
                          field("epcr_j", &MetabolicProfileOut::epcr_j),
                          field("fatmax90_hi_w", &MetabolicProfileOut::fatmax90_hi_w),
                          field("fatmax90_lo_w", &MetabolicProfileOut::fatmax90_lo_w),
                          field("fatmax_pace_s_km", &MetabolicProfileOut::fatmax_pace_s_km),
                          field("fatmax_w", &MetabolicProfileOut::fatmax_w),
                          field("fit_status", &MetabolicProfileOut::fit_status),
                          field("id", &MetabolicProfileOut::id),
                          field("label", &MetabolicProfileOut::label),
                          field("map_w", &MetabolicProfileOut::map_w),
                          field("mass_kg", &MetabolicProfileOut::mass_kg),
                          field("max_relative_error", &MetabolicProfileOut::max_relative_error),
                          field("method", &MetabolicProfileOut::method),
                          field("mfo_g_h", &MetabolicProfileOut::mfo_g_h),
                          field("model_version", &MetabolicProfileOut::model_version),
                          field("origin", &MetabolicProfileOut::origin),
                          field("oxygen_intercept", &MetabolicProfileOut::oxygen_intercept),
                          field("oxygen_slope", &MetabolicProfileOut::oxygen_slope),
                          field("power_source", &MetabolicProfileOut::power_source),
                          field("power_source_label", &MetabolicProfileOut::power_source_label),
                          field("radar", &MetabolicProfileOut::radar),
                          field("ranges", &MetabolicProfileOut::ranges),
                          field("rms_relative_error", &MetabolicProfileOut::rms_relative_error),
                          field("scaled_jacobian_condition", &MetabolicProfileOut::scaled_jacobian_condition),
                          field("scenarios_attempts", &MetabolicProfileOut::scenarios_attempts),
                          field("scenarios_retained", &MetabolicProfileOut::scenarios_retained),
                          field("sport", &MetabolicProfileOut::sport),
                          field("tested_on", &MetabolicProfileOut::tested_on),
                          field("threshold_pace_s_km", &MetabolicProfileOut::threshold_pace_s_km),
                          field("threshold_w", &MetabolicProfileOut::threshold_w),
                          field("threshold_w_kg", &MetabolicProfileOut::threshold_w_kg),
                          field("trials", &MetabolicProfileOut::trials),
                          field("utilization", &MetabolicProfileOut::utilization),
                          field("vlamax", &MetabolicProfileOut::vlamax),
                          field("vo2max", &MetabolicProfileOut::vo2max),
                          field("vo2max_l_min", &MetabolicProfileOut::vo2max_l_min),
                          field("warnings", &MetabolicProfileOut::warnings),
                          field("wprime_j", &MetabolicProfileOut::wprime_j)};
    }

    friend bool operator==(const MetabolicProfileOut &, const MetabolicProfileOut &) = default;
};

} // namespace taldo::api
