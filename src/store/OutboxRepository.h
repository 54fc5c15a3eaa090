#pragma once

// The queue of changes for the server (table "outbox"). It only stores and
// selects items; when to send, back off, block or purge is the sync engine's.
// A small copyable value over the database's writer; operations are
// asynchronous and pass every error to the caller unchanged.

#include "core/support/Instant.h"
#include "core/support/Uuid.h"
#include "store/Database.h"
#include "store/OutboxItem.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace taldo::store {

class OutboxRepository {
public:
    explicit OutboxRepository(const Database &db) : m_writer(db.writer()) {}

    // Inserts a new item; an id already stored fails with SQLite's constraint error.
    QCoro::Task<> enqueue(OutboxItem item) const;
    // Inserts the item unless a stored one already stands for the same work,
    // in one write transaction, so that two callers racing on the same work
    // insert it once. `sameWork` runs on the storage thread and must only
    // look at the item it is given. Answers whether the item was inserted.
    QCoro::Task<bool> enqueueIfNone(OutboxItem item, std::function<bool(const OutboxItem &)> sameWork) const;
    // Pending items whose next attempt has come, in the order they were queued.
    QCoro::Task<std::vector<OutboxItem>> due(core::Instant now) const;
    // Overwrites the stored item; an unknown id fails with RecordNotFound.
    QCoro::Task<> update(OutboxItem item) const;
    // Gives a waiting item (pending or blocked) new content and leaves every
    // other column alone, in one statement, so that an item the worker took
    // meanwhile is never put back to waiting. Answers whether a row changed.
    QCoro::Task<bool> replacePayload(core::Uuid id, sql::Bytes payload, core::Instant updatedAt) const;
    // Every item, in the order they were queued (whatever the clock said).
    QCoro::Task<std::vector<OutboxItem>> all() const;
    QCoro::Task<> remove(core::Uuid id) const;

private:
    std::shared_ptr<ConnectionPool> m_writer;
};

} // namespace taldo::store
