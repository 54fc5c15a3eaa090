#pragma once

#include "api/JSONValue.h"
#include "core/structure/LibraryWorkout.h"
#include "core/support/Instant.h"
#include "store/OutboxItem.h"
#include "sync/CreatePlannedPayload.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/ScheduleAction.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class QTimeZone;

namespace taldo::sync {

// Puts a library workout on a day of the plan: the creation payload with the
// server form of the structure, its estimated duration and the marker line,
// and what to do with it given the outbox and the server id already made for
// the same workout and day. Pure functions.
namespace Scheduling {

// The day of `date` in `zone`, "yyyy-MM-dd".
std::string isoDate(core::Instant date, const QTimeZone &zone);

// Throws the structure's StructureError, or one of its own when the
// structure cannot be put in the server's form.
CreatePlannedPayload makeCreate(const core::LibraryWorkout &workout, core::Instant date, std::optional<double> ftp,
                                const QTimeZone &zone);

// The structure as the list of free-form JSON objects the server takes.
// Throws StructureError.
std::vector<std::map<std::string, api::JSONValue>> json(const core::LocalStructure &structure);

// An edit of the server session `createdId` when there is one; else the
// queued creation of the same local key, if still open; else a new one.
ScheduleAction plan(const CreatePlannedPayload &payload, const std::vector<store::OutboxItem> &outbox,
                    const std::optional<std::string> &createdId);

// The edit that brings session `id` in line with the payload: name,
// description, duration and structure; never the day.
PatchPlannedPayload patch(const CreatePlannedPayload &payload, const std::string &id);

} // namespace Scheduling
} // namespace taldo::sync
