/*
 * Keeps an ordered list of named steps and applies each in its own pool.write call. That call
 * looks the name up in the bookkeeping table, returns early if it is there, and otherwise runs the
 * step and records it. Migrating again therefore repeats no recorded step, and a failure keeps the
 * earlier steps.
 */
#include "store/Migrator.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <stdexcept>

namespace taldo::store {
namespace {

constexpr const char *kCreateBookkeeping =
    "CREATE TABLE IF NOT EXISTS store_migration (identifier TEXT NOT NULL PRIMARY KEY)";

std::vector<std::string> readApplied(SQLite::Database &db)
{
    std::vector<std::string> out;
    // A file that was never migrated has no such table; it gives an empty list instead of an SQL
    // error.
    if (!db.tableExists("store_migration"))
        return out;
    SQLite::Statement select(db, "SELECT identifier FROM store_migration ORDER BY rowid");
    while (select.executeStep())
        out.push_back(select.getColumn(0).getString());
    return out;
}

} // namespace

void Migrator::registerMigration(std::string name, Step step)
{
    const bool taken = std::any_of(m_migrations.begin(), m_migrations.end(),
                                   [&](const Migration &m) { return m.name == name; });
    // Thrown before the list changes. A second step under the same name would otherwise be skipped
    // as already applied.
    if (taken)
        throw std::logic_error("migration \"" + name + "\" is registered twice");
    m_migrations.push_back({std::move(name), std::move(step)});
}

void Migrator::migrate(ConnectionPool &pool) const
{
    for (const auto &migration : m_migrations) {
        pool.write([&](SQLite::Database &db) {
            // Must precede the insert below, which needs the table on a new file.
            db.exec(kCreateBookkeeping);
            const auto applied = readApplied(db);
            if (std::find(applied.begin(), applied.end(), migration.name) != applied.end())
                return;
            migration.step(db);
            SQLite::Statement record(db, "INSERT INTO store_migration (identifier) VALUES (?)");
            record.bind(1, migration.name);
            record.exec();
        });
    }
}

std::vector<std::string> Migrator::appliedMigrations(ConnectionPool &pool)
{
    return pool.read([](SQLite::Database &db) { return readApplied(db); });
}

} // namespace taldo::store
