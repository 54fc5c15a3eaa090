/*
 * Collects the estimated figures of a session together with what they rest on: targets, thresholds
 * and the inputs that were missing. The figures are optional while the lists are plain, so an
 * estimate without figures can still list what it lacked.
 */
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
    // A target may also embed a threshold of its own. That is a separate copy, so editing an entry
    // in thresholds leaves the targets as they were.
    std::vector<PlanTarget> targets;
    std::vector<PlanThreshold> thresholds;
    // Check this before use; unset means there is no figure, which differs from an estimate of 0.
    std::optional<double> tss = std::nullopt;

    static constexpr std::string_view schemaName = "PlanEstimate";

    template <class Self = PlanEstimate>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("distance_m", &Self::distance_m), field("duration_s", &Self::duration_s),
            field("intensity", &Self::intensity),   field("lines", &Self::lines),
            field("method", &Self::method),         field("missing", &Self::missing),
            field("source", &Self::source),         field("targets", &Self::targets),
            field("thresholds", &Self::thresholds), field("tss", &Self::tss)};
    }

    friend bool operator==(const PlanEstimate &, const PlanEstimate &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanEstimate);
