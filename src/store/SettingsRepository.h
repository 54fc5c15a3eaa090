#pragma once

// The settings that belong to one athlete: one JSON value per text key in
// table "setting". A small copyable value over the database's writer; its
// operations are asynchronous and pass every error to the caller unchanged.

#include "store/AsyncAccess.h"
#include "store/Columns.h"
#include "store/Database.h"
#include "store/KeyedJson.h"
#include "store/StoreCoders.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace taldo::store {

struct SettingRow {
    std::string key;
    sql::Bytes value;

    static constexpr std::string_view tableName = "setting";
    template <class Self = SettingRow>
    static auto columns() { return std::tuple{sql::column("key", &Self::key), sql::column("value", &Self::value)}; }
    template <class Self = SettingRow>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("key", &Self::key), field("value", &Self::value, Base64Coder{})};
    }
    friend bool operator==(const SettingRow &, const SettingRow &) = default;
};

class SettingsRepository {
public:
    explicit SettingsRepository(const Database &db) : m_writer(db.writer()) {}

    // The stored value decoded as the default's type, or the default when the
    // key is not stored. A stored value of another type fails the call.
    template <class T>
    QCoro::Task<T> get(std::string key, T fallback) const
    {
        auto task = getBytes(m_writer, std::move(key));
        const auto bytes = co_await std::move(task);
        if (!bytes)
            co_return fallback;
        co_return keyed::decode<T>(*bytes);
    }

    // Stores the value under the key (update, or insert when new).
    template <class T>
    QCoro::Task<> set(std::string key, const T &value) const
    {
        SettingRow row{std::move(key), keyed::encode(value)};
        auto task = setRow(m_writer, std::move(row));
        co_await std::move(task);
    }

private:
    static QCoro::Task<std::optional<sql::Bytes>> getBytes(std::shared_ptr<ConnectionPool> pool, std::string key);
    static QCoro::Task<> setRow(std::shared_ptr<ConnectionPool> pool, SettingRow row);

    std::shared_ptr<ConnectionPool> m_writer;
};

} // namespace taldo::store

TALDO_COMPILED_RECORD(taldo::store::SettingRow);
