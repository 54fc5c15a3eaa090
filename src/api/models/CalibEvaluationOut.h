/*
 * Gathers the outcome of an evaluation: a verdict, an optional confidence, and lists of issues,
 * results and segments. The lists own their nested records by value, so copying an evaluation
 * copies the whole tree, and comparing two walks it down to the leaf members.
 */
#pragma once

#include "api/models/CalibIssueOut.h"
#include "api/models/CalibResultOut.h"
#include "api/models/CalibSegmentOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The platform's evaluation of a test ride.
struct CalibEvaluationOut {
    std::string activity_id;
    std::optional<double> confidence = std::nullopt;
    // Nothing here couples this list to the valid flag, so a record can be invalid with no issues
    // or valid with some.
    std::vector<CalibIssueOut> issues;
    std::string on;
    std::string protocol_id;
    std::vector<CalibResultOut> results;
    std::vector<CalibSegmentOut> segments;
    std::string sport;
    // Starts false, so a record that has not been filled in does not pass as a valid evaluation.
    bool valid = false;

    static constexpr std::string_view schemaName = "CalibEvaluationOut";

    template <class Self = CalibEvaluationOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("confidence", &Self::confidence),
                          field("issues", &Self::issues),
                          field("on", &Self::on),
                          field("protocol_id", &Self::protocol_id),
                          field("results", &Self::results),
                          field("segments", &Self::segments),
                          field("sport", &Self::sport),
                          field("valid", &Self::valid)};
    }

    friend bool operator==(const CalibEvaluationOut &, const CalibEvaluationOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibEvaluationOut);
