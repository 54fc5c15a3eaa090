#pragma once

#include "api/models/PlanMissing.h"
#include "api/models/PlanTarget.h"
#include "api/models/PlanThreshold.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The estimate of one planned session.
struct PlanEstimate {
    std::optional<double> distance_m = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    std::optional<double> intensity = std::nullopt;
    std::vector<std::string> lines;
    std::optional<std::string> method = std::nullopt;
    std::vector<PlanMissing> missing;
    std::string source;
    std::vector<PlanTarget> targets;
    std::vector<PlanThreshold> thresholds;
    std::optional<double> tss = std::nullopt;

    static constexpr std::string_view schemaName = "PlanEstimate";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("distance_m", &PlanEstimate::distance_m), field("duration_s", &PlanEstimate::duration_s),
            field("intensity", &PlanEstimate::intensity),   field("lines", &PlanEstimate::lines),
            field("method", &PlanEstimate::method),         field("missing", &PlanEstimate::missing),
            field("source", &PlanEstimate::source),         field("targets", &PlanEstimate::targets),
            field("thresholds", &PlanEstimate::thresholds), field("tss", &PlanEstimate::tss)};
    }

    friend bool operator==(const PlanEstimate &, const PlanEstimate &) = default;
};

} // namespace taldo::api
