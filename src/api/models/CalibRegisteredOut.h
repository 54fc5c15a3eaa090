#pragma once

#include "api/models/CalibEvaluationOut.h"
#include "api/models/ThresholdVersionOut.h"
#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The registered evaluation, the recalculation it queued and the threshold versions it created.
struct CalibRegisteredOut {
    CalibEvaluationOut evaluation;
    std::string recalc_from;
    bool recalc_queued = false;
    std::vector<ThresholdVersionOut> versions;

    static constexpr std::string_view schemaName = "CalibRegisteredOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("evaluation", &CalibRegisteredOut::evaluation),
                          field("recalc_from", &CalibRegisteredOut::recalc_from),
                          field("recalc_queued", &CalibRegisteredOut::recalc_queued),
                          field("versions", &CalibRegisteredOut::versions)};
    }

    friend bool operator==(const CalibRegisteredOut &, const CalibRegisteredOut &) = default;
};

} // namespace taldo::api
