/*
 * Turns a library workout and a day into the payload that puts it on the server's plan, and
 * decides how that payload is sent. makeCreate() builds it with a key made from workout and day,
 * and plan() looks for that key in the outbox to choose between a new creation, a rewrite of a
 * queued one, an edit and a refusal. Nothing is queued here: the caller carries out the action.
 */
#include "sync/Scheduling.h"

#include "core/structure/StructureError.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutEstimate.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"
#include "sync/OutboxPayload.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdio>

namespace taldo::sync::Scheduling {

// The day depends on the zone: 23:30 UTC is already the next day at +01:00.
std::string isoDate(core::Instant date, const QTimeZone &zone)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(date.unixMilliseconds(), zone).date();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day());
    return text;
}

// Encodes the structure and decodes it again as generic maps, the form the request body takes.
std::vector<std::map<std::string, api::JSONValue>> json(const core::LocalStructure &structure)
{
    try {
        return core::json::decode<std::vector<std::map<std::string, api::JSONValue>>>(core::json::encode(structure));
    } catch (const std::exception &) {
        throw core::StructureError("no se pudo convertir la estructura para TALDO");
    }
}

CreatePlannedPayload makeCreate(const core::LibraryWorkout &workout, core::Instant date, std::optional<double> ftp,
                                const QTimeZone &zone)
{
    const std::string day = isoDate(date, zone);
    core::LocalStructure server;
    try {
        server = core::TimelineCompiler::toTaldoStructure(workout.structure);
    } catch (const core::StructureError &) {
        // Passed on as it is, so that its own message is not replaced by the general one below.
        throw;
    } catch (const std::exception &) {
        throw core::StructureError("no se pudo preparar el entrenamiento para TALDO");
    }
    // Estimated from the converted structure, the same one that is sent.
    const core::Estimate estimate = core::WorkoutEstimate::estimate(server, ftp);
    api::PlanSessionIn body;
    body.date = day;
    body.name = workout.name;
    body.sport = "cycling";
    body.delivery = "none";
    body.description = workout.description;
    body.duration_s = estimate.duration_s;
    body.key = false;
    body.structure = json(server);
    return CreatePlannedPayload(std::move(body), core::text::lowercased(workout.id.toString()) + ":" + day, workout.id,
                                workout.revision);
}

// Date, sport and delivery are not carried over, so the edit does not ask to move the session.
PatchPlannedPayload patch(const CreatePlannedPayload &payload, const std::string &id)
{
    PatchPlannedPayload edit;
    edit.id = id;
    edit.body.description = payload.body.description;
    edit.body.duration_s = payload.body.duration_s;
    edit.body.name = payload.body.name;
    edit.body.structure = payload.body.structure;
    return edit;
}

ScheduleAction plan(const CreatePlannedPayload &payload, const std::vector<store::OutboxItem> &outbox,
                    const std::optional<std::string> &createdId)
{
    // Once the server has made the session, the queue no longer matters.
    if (createdId)
        return SchedulePatch{patch(payload, *createdId)};
    for (const auto &item : outbox) {
        const bool open = item.state == store::OutboxState::pending || item.state == store::OutboxState::inFlight ||
                          item.state == store::OutboxState::blocked;
        if (item.kind != store::OutboxKind::createPlanned || !open)
            continue;
        try {
            if (OutboxPayload::decode<CreatePlannedPayload>(item.payload).localKey != payload.localKey)
                continue;
        } catch (const std::exception &) {
            // A payload that cannot be decoded has no key to compare, and must not block the
            // scheduling.
            continue;
        }
        // Already being sent, so a rewrite might come too late; pending and blocked items can
        // still be replaced.
        if (item.state == store::OutboxState::inFlight)
            return ScheduleBusy{};
        return ScheduleReplaceQueued{item, payload};
    }
    return ScheduleCreate{payload};
}

} // namespace taldo::sync::Scheduling
