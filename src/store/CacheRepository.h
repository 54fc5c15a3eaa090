#pragma once

// The athlete's local copy of server data: one JSON value per text key in
// table "cache", with the time it was stored.
//
// A small copyable value over the database's writer; every operation is
// asynchronous and passes the errors of SQLite, of the access layer and of
// JSON coding to the caller unchanged. Writes no log.

#include "store/AsyncAccess.h"
#include "store/CacheEntry.h"
#include "store/Columns.h"
#include "store/Database.h"
#include "store/KeyedJson.h"
#include "runtime/Clock.h"
#include "store/StoreCoders.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace taldo::store {

struct CacheRow {
    std::string key;
    sql::Bytes value;
    core::Instant fetchedAt;

    static constexpr std::string_view tableName = "cache";
    template <class Self = CacheRow>
    static auto columns()
    {
        return std::tuple{sql::column("key", &Self::key), sql::column("value", &Self::value),
                          sql::column("fetchedAt", &Self::fetchedAt)};
    }
    template <class Self = CacheRow>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("key", &Self::key), field("value", &Self::value, Base64Coder{}),
                          field("fetchedAt", &Self::fetchedAt)};
    }
    friend bool operator==(const CacheRow &, const CacheRow &) = default;
};

class CacheRepository {
public:
    // Stamps with the wall time of `clock`, which must outlive the repository;
    // without one, with the system's clock.
    explicit CacheRepository(const Database &db, const runtime::Clock &clock = systemClock())
        : m_writer(db.writer()), m_clock(&clock)
    {
    }

    // Stores the value under the key, stamped now (update, or insert when new).
    template <class T>
    QCoro::Task<> put(std::string key, const T &value) const
    {
        CacheRow row{std::move(key), keyed::encode(value), m_clock->wall()};
        auto task = putRow(m_writer, std::move(row));
        co_await std::move(task);
    }

    // The key's value decoded as T with its fetch time, or nothing when the
    // key is not stored. A value that does not decode as T fails.
    template <class T>
    QCoro::Task<std::optional<CacheEntry<T>>> get(std::string key) const
    {
        auto task = getRow(m_writer, std::move(key));
        const auto row = co_await std::move(task);
        if (!row)
            co_return std::nullopt;
        co_return CacheEntry<T>{keyed::decode<T>(row->value), row->fetchedAt};
    }

    // The keys that begin with `prefix` (exact, case-sensitive), in binary order.
    QCoro::Task<std::vector<std::string>> keys(std::string prefix) const;
    QCoro::Task<> remove(std::string key) const;

private:
    static QCoro::Task<> putRow(std::shared_ptr<ConnectionPool> pool, CacheRow row);
    static QCoro::Task<std::optional<CacheRow>> getRow(std::shared_ptr<ConnectionPool> pool, std::string key);

    static const runtime::Clock &systemClock();

    std::shared_ptr<ConnectionPool> m_writer;
    const runtime::Clock *m_clock;
};

} // namespace taldo::store

TALDO_COMPILED_RECORD(taldo::store::CacheRow);
