#pragma once

// Errors of the store's own making. SQLite's errors (SQLite::Exception) and
// the file system's pass through unchanged.

#include <stdexcept>
#include <string>

namespace taldo::store {

// A stored row could not be read back into its record: a NULL in a required
// column, a value of the wrong type, an unknown enumeration text or JSON that
// does not decode. what() names "table.column".
class RowDecodeError : public std::runtime_error {
public:
    RowDecodeError(std::string table, std::string column, const std::string &reason)
        : std::runtime_error(table + "." + column + ": " + reason), m_table(std::move(table)), m_column(std::move(column))
    {
    }
    const std::string &table() const { return m_table; }
    const std::string &column() const { return m_column; }

private:
    std::string m_table;
    std::string m_column;
};

// A value could not be written (a number that is not finite inside JSON).
class RowEncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An update found no row with the record's key.
class RecordNotFound : public std::runtime_error {
public:
    RecordNotFound(std::string table, std::string key)
        : std::runtime_error("no row in " + table + " with key " + key), m_table(std::move(table)), m_key(std::move(key))
    {
    }
    const std::string &table() const { return m_table; }
    const std::string &key() const { return m_key; }

private:
    std::string m_table;
    std::string m_key;
};

} // namespace taldo::store
