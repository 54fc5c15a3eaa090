/*
 * Bundles a full evaluation with the recalculation details and a list of threshold versions. The
 * evaluation is embedded by value, so this record stays usable after the one it was copied from is
 * gone.
 */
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
    // A plain string, so there is no null state: it is empty until set. Its content is not tied to
    // recalc_queued by this type.
    std::string recalc_from;
    bool recalc_queued = false;
    std::vector<ThresholdVersionOut> versions;

    static constexpr std::string_view schemaName = "CalibRegisteredOut";

    template <class Self = CalibRegisteredOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("evaluation", &Self::evaluation),
                          field("recalc_from", &Self::recalc_from),
                          field("recalc_queued", &Self::recalc_queued),
                          field("versions", &Self::versions)};
    }

    friend bool operator==(const CalibRegisteredOut &, const CalibRegisteredOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibRegisteredOut);
