/*
 * Reads and writes single rows of the setting table as raw bytes; the header's templates turn them
 * into typed values.
 */
#include "store/SettingsRepository.h"
#include "core/support/RecordCoding.h"

namespace taldo::store {

QCoro::Task<std::optional<sql::Bytes>> SettingsRepository::getBytes(std::shared_ptr<ConnectionPool> pool, std::string key)
{
    // The work owns the key, so it does not depend on the caller's string when it runs later.
    auto work = [key = std::move(key)](SQLite::Database &db) -> std::optional<sql::Bytes> {
        SQLite::Statement s(db, "SELECT * FROM setting WHERE \"key\" = ?");
        s.bind(1, key);
        // No row is not an error: get() answers its fallback.
        if (!s.executeStep())
            return std::nullopt;
        return sql::readRow<SettingRow>(s).value;
    };
    auto task = readAsync(std::move(pool), std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<> SettingsRepository::setRow(std::shared_ptr<ConnectionPool> pool, SettingRow row)
{
    auto work = [row = std::move(row)](SQLite::Database &db) { sql::saveRow(db, row); };
    auto task = writeAsync(std::move(pool), std::move(work));
    co_await std::move(task);
}

} // namespace taldo::store

TALDO_RECORD_CODER(taldo::store::SettingRow);
