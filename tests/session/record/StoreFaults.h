#pragma once

#include "store/Database.h"

#include <SQLiteCpp/Statement.h>

#include <string>
#include <vector>

namespace taldo::session::testing {

// Makes writes to a table of a real database fail with `message`, as a full
// or locked disk would: triggers that raise the error before the write.
inline void failWrites(const store::Database &db, const std::string &table, const std::string &message,
                       std::vector<std::string> operations = {"INSERT", "UPDATE", "DELETE"},
                       const std::string &when = "")
{
    db.writer()->write([&](SQLite::Database &d) {
        for (const auto &op : operations)
            d.exec("CREATE TRIGGER fail_" + table + "_" + op + " BEFORE " + op + " ON " + table + " " + when +
                   " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
    });
}

inline void healWrites(const store::Database &db, const std::string &table)
{
    db.writer()->write([&](SQLite::Database &d) {
        for (const char *op : {"INSERT", "UPDATE", "DELETE"})
            d.exec("DROP TRIGGER IF EXISTS fail_" + table + "_" + op);
    });
}

// Records every chunk and ride row written from now on, in write order.
inline void logWrites(const store::Database &db)
{
    db.writer()->write([](SQLite::Database &d) {
        d.exec("CREATE TABLE write_log (n INTEGER PRIMARY KEY, what TEXT)");
        d.exec("CREATE TRIGGER log_chunk AFTER INSERT ON ride_chunk BEGIN "
               "INSERT INTO write_log (what) VALUES ('chunk ' || NEW.seq); END");
        for (const char *op : {"INSERT", "UPDATE"})
            d.exec(std::string("CREATE TRIGGER log_ride_") + op + " AFTER " + op +
                   " ON ride BEGIN INSERT INTO write_log (what) VALUES ('ride'); END");
    });
}

inline std::vector<std::string> writeLog(const store::Database &db)
{
    return db.writer()->write([](SQLite::Database &d) {
        std::vector<std::string> out;
        SQLite::Statement s(d, "SELECT what FROM write_log ORDER BY n");
        while (s.executeStep())
            out.push_back(s.getColumn(0).getString());
        return out;
    });
}

} // namespace taldo::session::testing
