#pragma once

// The SQLite access layer: one writing connection and a small pool of reading
// connections over one database file in write-ahead-log mode, or a single
// connection for an in-memory database.
//
// Thread safety: every member may be called from any thread. Writes are
// serialised on the writing connection, each in its own IMMEDIATE transaction
// that commits when the function returns and rolls back when it throws.
// Reads borrow an idle reading connection (opening one up to the limit,
// waiting for one beyond it) and run inside one read transaction, so a read
// sees one committed state and may overlap the write in progress.
// A connection is used by one thread at a time; the pool is shared by
// std::shared_ptr and closes its connections with its last holder.
//
// Errors of SQLite (SQLite::Exception) and of the functions run are passed to
// the caller unchanged.
//
// The pool also owns the storage threads its asynchronous callers hop to: one
// home for the writing connection and one for each reading connection, so
// blocking SQLite work never runs on the caller's thread. The last holder of
// the pool must not be one of those threads (the pool joins them).

#include <SQLiteCpp/Database.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

class QObject;

namespace taldo::store {

class ConnectionPool {
public:
    struct Configuration {
        // Run on every connection the pool opens, writing and reading alike.
        std::vector<std::function<void(SQLite::Database &)>> prepare;
        // Most reading connections open at once (and reading threads).
        int maximumReaders = 2;
    };

    // Opens (and creates when missing) the file and puts it into WAL mode.
    static std::shared_ptr<ConnectionPool> openFile(const std::filesystem::path &path, Configuration configuration);
    // A private in-memory database on a single serialised connection.
    static std::shared_ptr<ConnectionPool> openInMemory(Configuration configuration);

    ConnectionPool(const ConnectionPool &) = delete;
    ConnectionPool &operator=(const ConnectionPool &) = delete;
    ~ConnectionPool();

    // Runs f(SQLite::Database&) in one write transaction and returns its result.
    template <class F>
    auto write(F &&f) -> std::invoke_result_t<F, SQLite::Database &>
    {
        std::lock_guard lock(m_writerMutex);
        m_writer->exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, SQLite::Database &>>) {
                f(*m_writer);
                m_writer->exec("COMMIT");
            } else {
                auto result = f(*m_writer);
                m_writer->exec("COMMIT");
                return result;
            }
        } catch (...) {
            rollbackQuietly(*m_writer);
            throw;
        }
    }

    // Runs f(SQLite::Database&) in one read transaction and returns its result.
    template <class F>
    auto read(F &&f) -> std::invoke_result_t<F, SQLite::Database &>
    {
        if (m_inMemory) {
            std::lock_guard lock(m_writerMutex);
            return runRead(*m_writer, f);
        }
        Lease lease(*this);
        return runRead(lease.connection(), f);
    }

    // Makes every committed write survive a power cut, even one that loses
    // the write-ahead log: copies the log into the database file and syncs
    // both. While a reader still holds an older snapshot the copy stops
    // short; the log itself is then synced. Blocks the calling thread for
    // those syncs; does nothing in memory.
    void checkpoint();

    // The actors asynchronous writes and reads run on (see AsyncAccess.h).
    QObject *writerHome() const;
    QObject *readerHome();

    bool isInMemory() const { return m_inMemory; }
    const std::filesystem::path &path() const { return m_path; }

private:
    ConnectionPool(std::filesystem::path path, Configuration configuration, bool inMemory);

    class Lease {
    public:
        explicit Lease(ConnectionPool &pool);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        SQLite::Database &connection() { return *m_connection; }

    private:
        ConnectionPool &m_pool;
        std::unique_ptr<SQLite::Database> m_connection;
    };

    template <class F>
    static auto runRead(SQLite::Database &db, F &f) -> std::invoke_result_t<F, SQLite::Database &>
    {
        db.exec("BEGIN DEFERRED");
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, SQLite::Database &>>) {
                f(db);
                db.exec("COMMIT");
            } else {
                auto result = f(db);
                db.exec("COMMIT");
                return result;
            }
        } catch (...) {
            rollbackQuietly(db);
            throw;
        }
    }

    static void rollbackQuietly(SQLite::Database &db) noexcept;
    std::unique_ptr<SQLite::Database> openConnection(int flags);

    std::filesystem::path m_path;
    Configuration m_configuration;
    bool m_inMemory = false;

    std::mutex m_writerMutex;
    std::unique_ptr<SQLite::Database> m_writer;

    struct Homes;
    std::unique_ptr<Homes> m_homes;

    std::mutex m_readersMutex;
    std::condition_variable m_readerReturned;
    std::vector<std::unique_ptr<SQLite::Database>> m_idleReaders;
    int m_openReaders = 0;
};

} // namespace taldo::store
