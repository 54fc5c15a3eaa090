#pragma once

// The athlete's open SQLite database, shared by all repositories. Opening it
// creates its folder, configures every connection with
// "PRAGMA synchronous = NORMAL", switches on write-ahead logging and applies
// the migrations not yet recorded in the file. New folders and a new file
// are synced into the folders that hold them.
//
// Home: any thread (it is opened off the main thread by the partition open).
// It keeps no lock of its own; the writer serialises writes. Repositories copy
// `writer`, which keeps the connections open as long as any holder remains.

#include "store/ConnectionPool.h"

#include <filesystem>
#include <memory>

namespace taldo::store {

class Database {
public:
    // Throws the file system's error when the folder cannot be created, and
    // the access layer's error when the file cannot be opened or migrated.
    explicit Database(const std::filesystem::path &file);

    // An independent, empty, migrated database held in memory only.
    static Database inMemory();

    // Applies the registered migrations that have not run yet.
    void migrate() const;

    const std::shared_ptr<ConnectionPool> &writer() const { return m_writer; }

private:
    explicit Database(std::shared_ptr<ConnectionPool> writer);
    std::shared_ptr<ConnectionPool> m_writer;
};

} // namespace taldo::store
