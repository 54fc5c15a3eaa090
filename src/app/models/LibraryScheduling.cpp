/*
 * Puts a library workout on a date by way of the sync outbox and answers with a Spanish status
 * text or a Failure. It builds a create payload, looks up whether the session already has a
 * created id, and lets sync::Scheduling::plan decide between a new create, a patch, a change to
 * the queued item, or busy. Exceptions from building or queueing become a Failure through
 * failureOf().
 */
#include "app/models/LibraryScheduling.h"

#include "app/support/SentenceStart.h"
#include "core/structure/StructureError.h"
#include "core/support/RecordCoding.h"
#include "sync/OutboxPayload.h"
#include "sync/OutboxWorker.h"
#include "sync/Scheduling.h"

namespace taldo::app {

namespace {

using Result = LibraryScheduling::Result;
using Failure = LibraryScheduling::Failure;

Failure failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const core::StructureError &structure) {
        return {sentenceStart(structure.message())};
    } catch (const std::exception &other) {
        return {std::string("No se pudo poner en cola: ") + other.what()};
    }
}

// A replacement refused this many times in a row (the worker keeps taking
// the item) ends as busy.
constexpr int replaceAttempts = 3;

} // namespace

QCoro::Task<Result> LibraryScheduling::schedule(Parts parts, core::LibraryWorkout workout, core::Instant date,
                                                BeforeReplace beforeReplace)
{
    if (std::holds_alternative<sync::SignedOut>(parts.auth))
        co_return Failure{std::string(signedOutText)};
    if (!parts.worker || !parts.outbox || !parts.cache)
        co_return Failure{std::string(closedText)};
    // Copied into the coroutine frame, which uses them across the awaits below.
    const auto outbox = *parts.outbox;
    const auto cache = *parts.cache;

    // Stays empty without a pull worker, and makeCreate() then has to do without an FTP.
    std::optional<double> ftp;
    if (parts.pull) {
        const auto pull = *parts.pull;
        ftp = co_await pull.cachedFTP();
    }
    std::exception_ptr error;
    sync::CreatePlannedPayload create;
    try {
        create = sync::Scheduling::makeCreate(workout, date, ftp, parts.zone);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return failureOf(error);

    std::optional<std::string> createdId;
    try {
        if (const auto entry = co_await cache.get<std::string>(sync::OutboxWorker::createdKey(create.localKey)))
            createdId = entry->value;
    } catch (const std::exception &) {
        // A cache that cannot be read counts as no created id, so scheduling goes on.
        createdId.reset();
    }

    const std::string revision = std::to_string(workout.revision);
    try {
        // The worker may take an item between all() and replacePayload(), so each round reads the
        // outbox and plans again. A round can thus end in another action: an item still queued in
        // round 0 may call for a patch in round 1.
        for (int attempt = 0; attempt < replaceAttempts; ++attempt) {
            const auto items = co_await outbox.all();
            const auto action = sync::Scheduling::plan(create, items, createdId);
            if (const auto *queue = std::get_if<sync::ScheduleCreate>(&action)) {
                auto task = parts.worker->enqueue(store::OutboxKind::createPlanned,
                                                  sync::OutboxPayload::encode(queue->payload));
                co_await std::move(task);
                co_return std::string("En cola de sincronización");
            }
            if (const auto *edit = std::get_if<sync::SchedulePatch>(&action)) {
                auto task = parts.worker->enqueue(store::OutboxKind::patchPlanned,
                                                  sync::OutboxPayload::encode(edit->payload));
                co_await std::move(task);
                co_return "Sesión actualizada en TALDO (rev " + revision + ") en cola";
            }
            if (std::holds_alternative<sync::ScheduleBusy>(action))
                co_return Failure{std::string(busyText)};
            // The only alternative left. A new kind of action without its own branch would throw
            // here and end as a Failure.
            const auto &replace = std::get<sync::ScheduleReplaceQueued>(action);
            // Runs in each round that replaces, after planning and before the write, so up to
            // three times per call.
            if (beforeReplace)
                co_await beforeReplace();
            const bool replaced =
                co_await outbox.replacePayload(replace.item.id, sync::OutboxPayload::encode(replace.payload), parts.now());
            if (replaced)
                co_return "Ya estaba en cola: se actualizó a la rev " + revision;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return failureOf(error);
    // Reached only when all three replacements were refused.
    co_return Failure{std::string(busyText)};
}

} // namespace taldo::app
