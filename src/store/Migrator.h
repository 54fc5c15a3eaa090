#pragma once

// Migrations registered by name, each applied once per database file.
// The names of the applied migrations are kept in the table
// "store_migration" of the same file; a migration and the record of its name
// commit in one write transaction, so a failing migration leaves neither.

#include "store/ConnectionPool.h"

#include <functional>
#include <string>
#include <vector>

namespace taldo::store {

class Migrator {
public:
    using Step = std::function<void(SQLite::Database &)>;

    // Registers a migration; they run in registration order.
    void registerMigration(std::string name, Step step);

    // Applies the registered migrations that have not run yet on `pool`.
    void migrate(ConnectionPool &pool) const;

    // Names of the migrations recorded as applied, in the order they ran.
    static std::vector<std::string> appliedMigrations(ConnectionPool &pool);

private:
    struct Migration {
        std::string name;
        Step step;
    };
    std::vector<Migration> m_migrations;
};

} // namespace taldo::store
