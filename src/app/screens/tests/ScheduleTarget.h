#pragma once

#include "api/models/CalibProtocolOut.h"
#include "api/models/MetabolicProtocolOut.h"

#include <optional>
#include <string>
#include <variant>

namespace taldo::app {

// Which test the scheduling sheet puts into the plan: one threshold-test
// protocol, or the QV-7 battery (of which only the first day is picked).
struct ScheduleTarget {
    std::variant<api::CalibProtocolOut, api::MetabolicProtocolOut> value;

    bool isMetabolic() const { return std::holds_alternative<api::MetabolicProtocolOut>(value); }
    // The protocol's id, or "metabolic." and the battery's id.
    std::string id() const;
    std::string name() const;
    // The QV-7 battery's note on the first visit.
    std::optional<std::string> note() const;

    friend bool operator==(const ScheduleTarget &, const ScheduleTarget &) = default;
};

} // namespace taldo::app
