#include "store/Database.h"

#include "store/FileSync.h"
#include "store/Migrations.h"

namespace taldo::store {

Database::Database(std::shared_ptr<ConnectionPool> writer) : m_writer(std::move(writer)) {}

Database::Database(const std::filesystem::path &file)
{
    FileSync::createDirectories(file.parent_path());
    const bool created = !std::filesystem::exists(file);
    ConnectionPool::Configuration configuration;
    configuration.prepare.push_back([](SQLite::Database &db) {
        // Another connection to the file (the pool of a partition just closed,
        // still checkpointing on its last close) holds its lock for moments:
        // wait for it rather than fail the open.
        db.setBusyTimeout(5000);
        db.exec("PRAGMA synchronous = NORMAL");
    });
    auto pool = ConnectionPool::openFile(file, std::move(configuration));
    // A failing migration releases the pool with this scope.
    Migrations::migrator().migrate(*pool);
    if (created)
        FileSync::syncParent(file);
    m_writer = std::move(pool);
}

Database Database::inMemory()
{
    Database db(ConnectionPool::openInMemory({}));
    db.migrate();
    return db;
}

void Database::migrate() const
{
    Migrations::migrator().migrate(*m_writer);
}

} // namespace taldo::store
