/*
 * Holds the cache table's SQL, with writes sent to the pool's writing thread and reads to a
 * reading one. The templates put() and get() do the JSON coding around putRow() and getRow(), so
 * the statements here deal only in whole rows and keys. Each lambda owns the text it binds,
 * because it runs on another thread.
 */
#include "store/CacheRepository.h"

#include "runtime/RealClock.h"
#include "core/support/RecordCoding.h"

namespace taldo::store {

const runtime::Clock &CacheRepository::systemClock()
{
    // Built on first use and kept until the program exits, so repositories can hold its address.
    static const runtime::RealClock clock;
    return clock;
}

QCoro::Task<> CacheRepository::putRow(std::shared_ptr<ConnectionPool> pool, CacheRow row)
{
    auto work = [row = std::move(row)](SQLite::Database &db) { sql::saveRow(db, row); };
    auto task = writeAsync(std::move(pool), std::move(work));
    co_await std::move(task);
}

QCoro::Task<std::optional<CacheRow>> CacheRepository::getRow(std::shared_ptr<ConnectionPool> pool, std::string key)
{
    auto work = [key = std::move(key)](SQLite::Database &db) -> std::optional<CacheRow> {
        SQLite::Statement s(db, "SELECT * FROM cache WHERE \"key\" = ?");
        s.bind(1, key);
        if (!s.executeStep())
            return std::nullopt;
        return sql::readRow<CacheRow>(s);
    };
    auto task = readAsync(std::move(pool), std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<std::string>> CacheRepository::keys(std::string prefix) const
{
    auto work = [prefix = std::move(prefix)](SQLite::Database &db) {
        // Comparing the leading characters keeps % and _ literal and case significant, unlike
        // LIKE: "a_" finds "a_1" but not "ab1". An empty prefix matches every key.
        SQLite::Statement s(db, "SELECT \"key\" FROM cache WHERE substr(\"key\", 1, length(?)) = ? ORDER BY \"key\"");
        s.bind(1, prefix);
        s.bind(2, prefix);
        std::vector<std::string> out;
        while (s.executeStep())
            out.push_back(s.getColumn(0).getString());
        return out;
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<> CacheRepository::remove(std::string key) const
{
    auto work = [key = std::move(key)](SQLite::Database &db) {
        // Removing a key that is not stored deletes no row and is not an error.
        SQLite::Statement s(db, "DELETE FROM cache WHERE \"key\" = ?");
        s.bind(1, key);
        s.exec();
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

} // namespace taldo::store

TALDO_RECORD_CODER(taldo::store::CacheRow);
