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

#include <vector>

namespace taldo::store {

class OutboxRepository {
public:
    explicit OutboxRepository(const Database &db) : m_writer(db.writer()) {}

    // Inserts a new item; an id already stored fails with SQLite's constraint error.
    QCoro::Task<> enqueue(OutboxItem item) const;
    // Pending items whose next attempt has come, by creation time then id bytes.
    QCoro::Task<std::vector<OutboxItem>> due(core::Instant now) const;
    // Overwrites the stored item; an unknown id fails with RecordNotFound.
    QCoro::Task<> update(OutboxItem item) const;
    // Every item, by creation time then id bytes.
    QCoro::Task<std::vector<OutboxItem>> all() const;
    QCoro::Task<> remove(core::Uuid id) const;

private:
    std::shared_ptr<ConnectionPool> m_writer;
};

} // namespace taldo::store
