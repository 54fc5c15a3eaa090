#include "store/Database.h"

#include "runtime/PrivateFiles.h"
#include "store/FileSync.h"
#include "store/Migrations.h"

#include <fcntl.h>
#include <unistd.h>

namespace taldo::store {
namespace {

// SQLite gives its write-ahead log and shared-memory files the mode of the
// database file: a new file is made the user's only before SQLite opens it,
// and an older one, with what it left beside it, is tightened.
void makePrivate(const std::filesystem::path &file)
{
    if (!std::filesystem::exists(file)) {
        // A failure is left for SQLite's own open to report.
        const int fd =
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, runtime::PrivateFiles::fileMode);
        if (fd >= 0)
            ::close(fd);
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        runtime::PrivateFiles::restrict(file.string() + suffix);
}

} // namespace

Database::Database(std::shared_ptr<ConnectionPool> writer) : m_writer(std::move(writer)) {}

Database::Database(const std::filesystem::path &file)
{
    FileSync::createDirectories(file.parent_path());
    const bool created = !std::filesystem::exists(file);
    makePrivate(file);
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
