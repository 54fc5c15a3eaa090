/*
 * Reads UUIDs and byte lists back from columns, and holds the helpers that quote identifiers and
 * word type errors. Each read checks the stored type before it takes the blob pointer, so a
 * mismatch surfaces as a ColumnError, which readRow turns into a RowDecodeError.
 */
#include "store/Columns.h"

#include <SQLiteCpp/Database.h>

namespace taldo::store::sql {

std::string columnTypeName(const SQLite::Column &c)
{
    if (c.isInteger())
        return "INTEGER";
    if (c.isFloat())
        return "REAL";
    if (c.isText())
        return "TEXT";
    if (c.isBlob())
        return "BLOB";
    return "NULL";
}

void wrongColumnType(const SQLite::Column &c, std::string_view expected)
{
    throw ColumnError("expected " + std::string(expected) + ", found " + columnTypeName(c));
}

core::Uuid ColumnCoder<core::Uuid>::read(const SQLite::Column &c) const
{
    if (!c.isBlob())
        wrongColumnType(c, "BLOB");
    const auto *data = static_cast<const std::uint8_t *>(c.getBlob());
    const auto size = static_cast<std::size_t>(c.getBytes());
    if (auto u = core::Uuid::fromBytes(std::span<const std::uint8_t>(data, size)))
        return *u;
    throw ColumnError("a UUID needs 16 bytes, found " + std::to_string(size));
}

Bytes ColumnCoder<Bytes>::read(const SQLite::Column &c) const
{
    if (!c.isBlob() && !c.isText())
        wrongColumnType(c, "BLOB");
    const auto *data = static_cast<const std::uint8_t *>(c.getBlob());
    const auto size = static_cast<std::size_t>(c.getBytes());
    // SQLite gives a null pointer for a zero-length blob, so size 0 becomes an empty list without
    // using data.
    return size == 0 ? Bytes{} : Bytes(data, data + size);
}

std::string quoted(std::string_view identifier)
{
    std::string out = "\"";
    for (char ch : identifier) {
        // Doubling keeps an embedded quote from ending the identifier: a"b becomes "a""b".
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
    return out;
}

} // namespace taldo::store::sql
