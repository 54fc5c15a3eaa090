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
constexpr auto enumNames(OutboxKind)
{
    return std::array{std::pair{OutboxKind::uploadRide, std::string_view("uploadRide")},
                      std::pair{OutboxKind::createPlanned, std::string_view("createPlanned")},
                      std::pair{OutboxKind::patchPlanned, std::string_view("patchPlanned")},
                      std::pair{OutboxKind::deletePlanned, std::string_view("deletePlanned")}};
}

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
    core::Instant nextAttempt;
    std::optional<std::string> lastError;
    OutboxState state = OutboxState::pending;
    core::Instant createdAt;
    core::Instant updatedAt;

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
    static auto columns()
    {
        return std::tuple{sql::column("id", &OutboxItem::id),
                          sql::column("kind", &OutboxItem::kind),
                          sql::column("payload", &OutboxItem::payload),
                          sql::column("attempts", &OutboxItem::attempts),
                          sql::column("nextAttempt", &OutboxItem::nextAttempt),
                          sql::column("lastError", &OutboxItem::lastError),
                          sql::column("state", &OutboxItem::state),
                          sql::column("createdAt", &OutboxItem::createdAt),
                          sql::column("updatedAt", &OutboxItem::updatedAt)};
    }
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &OutboxItem::id),
                          field("kind", &OutboxItem::kind),
                          field("payload", &OutboxItem::payload, Base64Coder{}),
                          field("attempts", &OutboxItem::attempts),
                          field("nextAttempt", &OutboxItem::nextAttempt),
                          field("lastError", &OutboxItem::lastError),
                          field("state", &OutboxItem::state),
                          field("createdAt", &OutboxItem::createdAt),
                          field("updatedAt", &OutboxItem::updatedAt)};
    }
    friend bool operator==(const OutboxItem &, const OutboxItem &) = default;
};

} // namespace taldo::store
