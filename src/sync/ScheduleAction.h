#pragma once

#include "store/OutboxItem.h"
#include "sync/CreatePlannedPayload.h"
#include "sync/PatchPlannedPayload.h"

#include <variant>

namespace taldo::sync {

// Queue a new creation with the payload.
struct ScheduleCreate {
    CreatePlannedPayload payload;
    friend bool operator==(const ScheduleCreate &, const ScheduleCreate &) = default;
};

// Rewrite the payload of the queued creation `item` (same item, same place in the queue).
struct ScheduleReplaceQueued {
    store::OutboxItem item;
    CreatePlannedPayload payload;
    friend bool operator==(const ScheduleReplaceQueued &, const ScheduleReplaceQueued &) = default;
};

// Queue an edit of the session the server already made.
struct SchedulePatch {
    PatchPlannedPayload payload;
    friend bool operator==(const SchedulePatch &, const SchedulePatch &) = default;
};

// Refuse for now: a creation for the same workout and day is being sent.
struct ScheduleBusy {
    friend bool operator==(const ScheduleBusy &, const ScheduleBusy &) = default;
};

// What the library does with a workout it puts on the plan.
using ScheduleAction = std::variant<ScheduleCreate, ScheduleReplaceQueued, SchedulePatch, ScheduleBusy>;

} // namespace taldo::sync
