#pragma once

#include "api/models/PlanCalendarPlanned.h"
#include "design/ChipTone.h"

#include <string>
#include <vector>

namespace taldo::app {

// The small tags of a planned session: a key session, a test, one that comes
// from the coach's tool ("tp"), an editable one of the platform's own, and a
// structured one whose program can be ridden without a connection.
class PlanChip {
public:
    enum Value { offline, tp, own, test, key };

    PlanChip() = delete;

    // The session's chips in the order key, test, tp, own, offline.
    // `offline` tells whether the session's program is on this machine.
    static std::vector<Value> chips(const api::PlanCalendarPlanned &planned, bool offline);

    static std::string text(Value chip);
    static design::ChipTone tone(Value chip);
};

} // namespace taldo::app
