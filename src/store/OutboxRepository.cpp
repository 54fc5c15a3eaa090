/*
 * Turns each queue operation into one closure over the database, run through writeAsync or
 * readAsync on the shared writer and then awaited. The closures own their arguments, so nothing in
 * them refers back to the caller. Reads of several items are ordered by seq, the number the
 * database gives on insert, with the id as tie-breaker.
 */
#include "store/OutboxRepository.h"

#include "store/AsyncAccess.h"
#include "store/Columns.h"

namespace taldo::store {

QCoro::Task<> OutboxRepository::enqueue(OutboxItem item) const
{
    // The row is inserted without a seq, so it starts at the default 0 and the insert trigger
    // replaces that with the highest number plus one.
    auto work = [item = std::move(item)](SQLite::Database &db) { sql::insertRow(db, item); };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

QCoro::Task<bool> OutboxRepository::enqueueIfNone(OutboxItem item,
                                                 std::function<bool(const OutboxItem &)> sameWork) const
{
    auto work = [item = std::move(item), sameWork = std::move(sameWork)](SQLite::Database &db) {
        // There is no filter on state, so done and failed items are shown to sameWork too and can
        // also prevent the insert.
        SQLite::Statement s(db, "SELECT * FROM outbox ORDER BY seq, id");
        for (const auto &stored : sql::readAll<OutboxItem>(s))
            if (sameWork(stored))
                return false;
        sql::insertRow(db, item);
        return true;
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<OutboxItem>> OutboxRepository::due(core::Instant now) const
{
    auto work = [now](SQLite::Database &db) {
        // With now = 100, pending items whose next attempt is 90 or 100 are returned and one at
        // 101 is not. Selecting an item does not mark it as taken.
        SQLite::Statement s(db, "SELECT * FROM outbox WHERE state = ? AND nextAttempt <= ? ORDER BY seq, id");
        sql::bindValue(s, 1, OutboxState::pending);
        sql::bindValue(s, 2, now);
        return sql::readAll<OutboxItem>(s);
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<> OutboxRepository::update(OutboxItem item) const
{
    auto work = [item = std::move(item)](SQLite::Database &db) {
        // Zero changed rows means that no row has this id; throwing turns that into an error for
        // the awaiting caller.
        if (sql::updateRow(db, item) == 0)
            throw RecordNotFound("outbox", "id " + item.id.toString());
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

QCoro::Task<bool> OutboxRepository::replacePayload(core::Uuid id, sql::Bytes payload, core::Instant updatedAt) const
{
    auto work = [id, payload = std::move(payload), updatedAt](SQLite::Database &db) {
        SQLite::Statement s(db, "UPDATE outbox SET payload = ?, updatedAt = ? WHERE id = ? AND state IN (?, ?)");
        sql::bindValue(s, 1, payload);
        sql::bindValue(s, 2, updatedAt);
        sql::bindValue(s, 3, id);
        sql::bindValue(s, 4, OutboxState::pending);
        sql::bindValue(s, 5, OutboxState::blocked);
        // The id is the primary key, so at most one row changes. False means either an unknown id
        // or an item that is in flight, done or failed.
        return s.exec() > 0;
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<OutboxItem>> OutboxRepository::all() const
{
    auto work = [](SQLite::Database &db) {
        SQLite::Statement s(db, "SELECT * FROM outbox ORDER BY seq, id");
        return sql::readAll<OutboxItem>(s);
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<> OutboxRepository::remove(core::Uuid id) const
{
    // Unlike update, an unknown id is no error: the statement deletes nothing.
    auto work = [id](SQLite::Database &db) {
        SQLite::Statement s(db, "DELETE FROM outbox WHERE id = ?");
        sql::bindValue(s, 1, id);
        s.exec();
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

} // namespace taldo::store
