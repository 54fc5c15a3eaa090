#pragma once

// Row coding of the store. A stored record declares its table once:
//
//   struct SettingRow {
//       std::string key;
//       std::vector<std::uint8_t> value;
//       static constexpr std::string_view tableName = "setting";
//       static constexpr std::size_t keyColumns = 1;   // the leading columns forming the primary key
//       template <class Self = SettingRow>   // instantiated only where rows are coded
//       static auto columns() { return std::tuple{sql::column("key", &Self::key),
//                                                 sql::column("value", &Self::value)}; }
//   };
//
// and the statement texts (insert, update by key), binding in declaration
// order and reading by column name follow. Statement texts are built only
// from these declared identifiers; every value is bound.
//
// The coding of each column:
// - a UUID is its 16 bytes as a BLOB;
// - an instant is REAL seconds since 2001-01-01 UTC (read from REAL or INTEGER);
// - text is TEXT, integers INTEGER, doubles REAL, byte lists a BLOB;
// - an enumeration with raw texts is its text;
// - a structure or list declared with JsonText{} is TEXT holding its compact
//   JSON with sorted keys and unescaped slashes;
// - an absent optional is NULL.

#include "core/support/Instant.h"
#include "core/support/Record.h"
#include "core/support/Uuid.h"
#include "store/StoreErrors.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace taldo::store::sql {

using Bytes = std::vector<std::uint8_t>;

// Thrown by a column coder; the row reader adds the table and column.
struct ColumnError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string columnTypeName(const SQLite::Column &c);
[[noreturn]] void wrongColumnType(const SQLite::Column &c, std::string_view expected);

template <class T, class = void>
struct ColumnCoder;

template <>
struct ColumnCoder<std::string> {
    void bind(SQLite::Statement &s, int index, const std::string &v) const { s.bind(index, v); }
    std::string read(const SQLite::Column &c) const
    {
        if (!c.isText() && !c.isBlob())
            wrongColumnType(c, "TEXT");
        return c.getString();
    }
};

template <>
struct ColumnCoder<std::int64_t> {
    void bind(SQLite::Statement &s, int index, std::int64_t v) const { s.bind(index, v); }
    std::int64_t read(const SQLite::Column &c) const
    {
        if (c.isInteger())
            return c.getInt64();
        if (c.isFloat()) {
            const double d = c.getDouble();
            if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                return static_cast<std::int64_t>(d);
        }
        wrongColumnType(c, "INTEGER");
    }
};

template <>
struct ColumnCoder<double> {
    void bind(SQLite::Statement &s, int index, double v) const { s.bind(index, v); }
    double read(const SQLite::Column &c) const
    {
        if (c.isFloat() || c.isInteger())
            return c.getDouble();
        wrongColumnType(c, "REAL");
    }
};

template <>
struct ColumnCoder<core::Instant> {
    void bind(SQLite::Statement &s, int index, core::Instant v) const { s.bind(index, v.secondsSinceReference); }
    core::Instant read(const SQLite::Column &c) const { return {ColumnCoder<double>{}.read(c)}; }
};

template <>
struct ColumnCoder<core::Uuid> {
    void bind(SQLite::Statement &s, int index, const core::Uuid &v) const
    {
        s.bind(index, static_cast<const void *>(v.bytes.data()), static_cast<int>(v.bytes.size()));
    }
    core::Uuid read(const SQLite::Column &c) const;
};

template <>
struct ColumnCoder<Bytes> {
    void bind(SQLite::Statement &s, int index, const Bytes &v) const
    {
        // A zero-length blob must still be a BLOB, not NULL.
        static const std::uint8_t none = 0;
        s.bind(index, static_cast<const void *>(v.empty() ? &none : v.data()), static_cast<int>(v.size()));
    }
    Bytes read(const SQLite::Column &c) const;
};

template <core::NamedEnum E>
struct ColumnCoder<E> {
    void bind(SQLite::Statement &s, int index, E v) const { s.bind(index, std::string(core::toString(v))); }
    E read(const SQLite::Column &c) const
    {
        const std::string text = ColumnCoder<std::string>{}.read(c);
        if (auto v = core::parseEnum<E>(text))
            return *v;
        throw ColumnError("unknown value \"" + text + "\"");
    }
};

template <class T>
struct ColumnCoder<std::optional<T>> {
    void bind(SQLite::Statement &s, int index, const std::optional<T> &v) const
    {
        if (v)
            ColumnCoder<T>{}.bind(s, index, *v);
        else
            s.bind(index);
    }
    std::optional<T> read(const SQLite::Column &c) const
    {
        if (c.isNull())
            return std::nullopt;
        return ColumnCoder<T>{}.read(c);
    }
};

// The JSON text of a value, written with the record coding layer (compact,
// sorted keys, "/" as it is).
template <class T>
std::string jsonText(const T &value)
{
    try {
        return core::json::encodeText(value);
    } catch (const core::json::EncodeError &e) {
        throw RowEncodeError(e.what());
    }
}

// Coder of a structure or list kept as JSON TEXT.
struct JsonText {
    template <class T>
    void bind(SQLite::Statement &s, int index, const T &v) const
    {
        if constexpr (core::json::IsOptional<T>::value) {
            if (!v) {
                s.bind(index);
                return;
            }
            s.bind(index, jsonText(*v));
        } else {
            s.bind(index, jsonText(v));
        }
    }
    template <class T>
    T read(const SQLite::Column &c) const
    {
        if constexpr (core::json::IsOptional<T>::value) {
            if (c.isNull())
                return std::nullopt;
            return read<typename T::value_type>(c);
        } else {
            const std::string text = ColumnCoder<std::string>{}.read(c);
            try {
                return core::json::decodeText<T>(text);
            } catch (const core::json::DecodeError &e) {
                throw ColumnError(e.what());
            }
        }
    }
};

template <class Owner, class Member, class C>
struct Column {
    std::string_view name;
    Member Owner::*member;
    C coder;

    void bind(SQLite::Statement &s, int index, const Owner &record) const
    {
        if constexpr (std::is_same_v<C, JsonText>)
            coder.template bind<Member>(s, index, record.*member);
        else
            coder.bind(s, index, record.*member);
    }
    Member read(const SQLite::Column &c) const
    {
        if (c.isNull() && !core::json::IsOptional<Member>::value)
            throw ColumnError("NULL in a required column");
        if constexpr (std::is_same_v<C, JsonText>)
            return coder.template read<Member>(c);
        else
            return coder.read(c);
    }
};

template <class Owner, class Member>
Column<Owner, Member, ColumnCoder<Member>> column(std::string_view name, Member Owner::*member)
{
    return {name, member, {}};
}

template <class Owner, class Member, class C>
Column<Owner, Member, C> column(std::string_view name, Member Owner::*member, C coder)
{
    return {name, member, coder};
}

template <class T>
concept TableRecord = requires {
    T::columns();
    T::tableName;
};

// A plain stored row: readable from and writable to its table, with a JSON
// form (CacheRow, LibraryRow, RideChunkRow, SettingRow).
template <class T>
concept StoreRecord = TableRecord<T> && core::json::Record<T>;

template <TableRecord T>
constexpr std::size_t keyColumnCount()
{
    if constexpr (requires { T::keyColumns; })
        return T::keyColumns;
    else
        return 1;
}

template <TableRecord T>
constexpr std::size_t columnCount()
{
    return std::tuple_size_v<decltype(T::columns())>;
}

// An identifier of the declaration in double quotes.
std::string quoted(std::string_view identifier);

template <TableRecord T>
std::vector<std::string_view> columnNames()
{
    std::vector<std::string_view> out;
    std::apply([&](const auto &...c) { (out.push_back(c.name), ...); }, T::columns());
    return out;
}

enum class Conflict { abort, replace };

// INSERT [OR REPLACE] INTO "t" ("a", "b") VALUES (?, ?)
template <TableRecord T>
std::string insertText(Conflict conflict = Conflict::abort)
{
    std::string names;
    std::string marks;
    for (auto name : columnNames<T>()) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quoted(name);
        marks += "?";
    }
    return std::string(conflict == Conflict::replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ") +
           quoted(T::tableName) + " (" + names + ") VALUES (" + marks + ")";
}

// UPDATE "t" SET "c" = ?, "d" = ? WHERE "a" = ? AND "b" = ?   (key columns last)
template <TableRecord T>
std::string updateText()
{
    const auto names = columnNames<T>();
    const std::size_t keys = keyColumnCount<T>();
    std::string sets;
    std::string where;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string &part = i < keys ? where : sets;
        if (!part.empty())
            part += i < keys ? " AND " : ", ";
        part += quoted(names[i]) + " = ?";
    }
    return "UPDATE " + quoted(T::tableName) + " SET " + sets + " WHERE " + where;
}

// Binds every column in declaration order, from placeholder 1.
template <TableRecord T>
void bindAll(SQLite::Statement &s, const T &record)
{
    int index = 1;
    std::apply([&](const auto &...c) { (c.bind(s, index++, record), ...); }, T::columns());
}

// Binds for updateText(): the other columns first, then the key columns.
template <TableRecord T>
void bindForUpdate(SQLite::Statement &s, const T &record)
{
    constexpr int keys = static_cast<int>(keyColumnCount<T>());
    constexpr int count = static_cast<int>(columnCount<T>());
    int position = 0;
    std::apply(
        [&](const auto &...c) {
            ((c.bind(s, position < keys ? count - keys + position + 1 : position - keys + 1, record), ++position), ...);
        },
        T::columns());
}

// Reads the current row of `s` by column name; columns that are not fields
// are ignored.
template <TableRecord T>
T readRow(SQLite::Statement &s)
{
    T out{};
    std::apply(
        [&](const auto &...c) {
            (
                [&] {
                    const std::string name(c.name);
                    try {
                        out.*(c.member) = c.read(s.getColumn(s.getColumnIndex(name.c_str())));
                    } catch (const ColumnError &e) {
                        throw RowDecodeError(std::string(T::tableName), name, e.what());
                    } catch (const SQLite::Exception &e) {
                        throw RowDecodeError(std::string(T::tableName), name, e.what());
                    }
                }(),
                ...);
        },
        T::columns());
    return out;
}

// Runs a prepared selection and reads every row.
template <TableRecord T>
std::vector<T> readAll(SQLite::Statement &s)
{
    std::vector<T> out;
    while (s.executeStep())
        out.push_back(readRow<T>(s));
    return out;
}

// Binds a single value with its column coding (filters bind like columns).
template <class V>
void bindValue(SQLite::Statement &s, int index, const V &value)
{
    ColumnCoder<V>{}.bind(s, index, value);
}

// Inserts the record as a new row.
template <TableRecord T>
void insertRow(SQLite::Database &db, const T &record, Conflict conflict = Conflict::abort)
{
    SQLite::Statement s(db, insertText<T>(conflict));
    bindAll(s, record);
    s.exec();
}

// Updates every non-key column of the row with the record's key; gives the
// number of rows changed (0 or 1).
template <TableRecord T>
int updateRow(SQLite::Database &db, const T &record)
{
    SQLite::Statement s(db, updateText<T>());
    bindForUpdate(s, record);
    return s.exec();
}

// The save rule of keyed rows: update the row with the record's key, and
// insert only when no row changed. Never deletes and re-inserts.
template <TableRecord T>
void saveRow(SQLite::Database &db, const T &record)
{
    if (updateRow(db, record) == 0)
        insertRow(db, record);
}

} // namespace taldo::store::sql
