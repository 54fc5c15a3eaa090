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
    std::vector<CalibIssueOut> issues;
    std::string on;
    std::string protocol_id;
    std::vector<CalibResultOut> results;
    std::vector<CalibSegmentOut> segments;
    std::string sport;
    bool valid = false;

    static constexpr std::string_view schemaName = "CalibEvaluationOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &CalibEvaluationOut::activity_id),
                          field("confidence", &CalibEvaluationOut::confidence),
                          field("issues", &CalibEvaluationOut::issues),
                          field("on", &CalibEvaluationOut::on),
                          field("protocol_id", &CalibEvaluationOut::protocol_id),
                          field("results", &CalibEvaluationOut::results),
                          field("segments", &CalibEvaluationOut::segments),
                          field("sport", &CalibEvaluationOut::sport),
                          field("valid", &CalibEvaluationOut::valid)};
    }

    friend bool operator==(const CalibEvaluationOut &, const CalibEvaluationOut &) = default;
};

} // namespace taldo::api
