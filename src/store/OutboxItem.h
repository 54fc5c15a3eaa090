/*
 * Describes one queued change as a plain record, with its kind and state as enums that carry their
 * text names. Two mappings list the same nine members: one for the table's columns, one for JSON
 * fields. The table's seq column is in neither, so an item does not know its place in the queue;
 * the database assigns it on insert.
 */
#pragma once

// A change waiting to be sent to the server, as stored in table "outbox".

#include "core/support/Instant.h"
#include "core/support/Record.h"
#include "core/support/Uuid.h"
#include "store/Columns.h"
#include "store/StoreCoders.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace taldo::store {

enum class OutboxKind { uploadRide, createPlanned, patchPlanned, deletePlanned };
// The argument only selects the overload by its type; its value is ignored. The column is TEXT, so
// a changed word would no longer agree with rows already stored, and a new enumerator needs its
// pair here.
constexpr auto enumNames(OutboxKind)
{
    return std::array{std::pair{OutboxKind::uploadRide, std::string_view("uploadRide")},
                      std::pair{OutboxKind::createPlanned, std::string_view("createPlanned")},
                      std::pair{OutboxKind::patchPlanned, std::string_view("patchPlanned")},
                      std::pair{OutboxKind::deletePlanned, std::string_view("deletePlanned")}};
}

// OutboxRepository::due selects pending items only, and replacePayload changes only pending or
// blocked ones.
enum class OutboxState { pending, inFlight, blocked, done, failed };
constexpr auto enumNames(OutboxState)
{
    return std::array{std::pair{OutboxState::pending, std::string_view("pending")},
                      std::pair{OutboxState::inFlight, std::string_view("inFlight")},
                      std::pair{OutboxState::blocked, std::string_view("blocked")},
                      std::pair{OutboxState::done, std::string_view("done")},
                      std::pair{OutboxState::failed, std::string_view("failed")}};
}

struct OutboxItem {
    core::Uuid id;
    OutboxKind kind = OutboxKind::uploadRide;
    sql::Bytes payload;
    std::int64_t attempts = 0;
    // Compared inclusively: an item is due from the moment the clock equals this time.
    core::Instant nextAttempt;
    std::optional<std::string> lastError;
    OutboxState state = OutboxState::pending;
    // Declared after nextAttempt and so initialised after it. The constructor's fallbacks still
    // work, because value_or(createdAt) there reads the parameter, not this member.
    core::Instant createdAt;
    core::Instant updatedAt;

    // Has to be declared, since the constructor below suppresses the implicit one.
    OutboxItem() = default;
    // Without `nextAttempt` the item is due at `createdAt`; without
    // `updatedAt` it was last changed at `createdAt`.
    OutboxItem(core::Uuid id, OutboxKind kind, sql::Bytes payload, std::int64_t attempts,
               std::optional<core::Instant> nextAttempt, std::optional<std::string> lastError, OutboxState state,
               core::Instant createdAt, std::optional<core::Instant> updatedAt = std::nullopt)
        : id(id), kind(kind), payload(std::move(payload)), attempts(attempts), nextAttempt(nextAttempt.value_or(createdAt)),
          lastError(std::move(lastError)), state(state), createdAt(createdAt), updatedAt(updatedAt.value_or(createdAt))
    {
    }

    static constexpr std::string_view tableName = "outbox";
    // A new member must be added here and in fields(), and its column to the table by a migration.
    template <class Self = OutboxItem>
    static auto columns()
    {
        return std::tuple{sql::column("id", &Self::id),
                          sql::column("kind", &Self::kind),
                          sql::column("payload", &Self::payload),
                          sql::column("attempts", &Self::attempts),
                          sql::column("nextAttempt", &Self::nextAttempt),
                          sql::column("lastError", &Self::lastError),
                          sql::column("state", &Self::state),
                          sql::column("createdAt", &Self::createdAt),
                          sql::column("updatedAt", &Self::updatedAt)};
    }
    // Differs from columns() in the payload, which goes through Base64Coder because JSON has no
    // type for raw bytes; the table keeps it as a BLOB.
    template <class Self = OutboxItem>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &Self::id),
                          field("kind", &Self::kind),
                          field("payload", &Self::payload, Base64Coder{}),
                          field("attempts", &Self::attempts),
                          field("nextAttempt", &Self::nextAttempt),
                          field("lastError", &Self::lastError),
                          field("state", &Self::state),
                          field("createdAt", &Self::createdAt),
                          field("updatedAt", &Self::updatedAt)};
    }
    // Compares every member, including attempts and the times, so two items for the same work are
    // usually unequal.
    friend bool operator==(const OutboxItem &, const OutboxItem &) = default;
};

} // namespace taldo::store

TALDO_COMPILED_RECORD(taldo::store::OutboxItem);
