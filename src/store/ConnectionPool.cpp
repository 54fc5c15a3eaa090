/*
 * Opens the connections, lends out the reading ones and runs the threads that asynchronous callers
 * post to. Creating a pool starts its threads first and then opens the writing connection; reading
 * connections are opened on demand by a Lease, which read() holds for one call and whose
 * destructor puts the connection back. The writer is guarded by m_writerMutex, the idle list and
 * the open count by m_readersMutex. Reading threads and connections are not paired: a Lease takes
 * whichever connection is idle.
 */
#include "store/ConnectionPool.h"

#include <sqlite3.h>

#include <QObject>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace taldo::store {

// One QThread per home, each with an event loop and a context object.
struct ConnectionPool::Homes {
    struct Home {
        std::unique_ptr<QThread> thread;
        std::unique_ptr<QObject> context;
    };
    std::vector<Home> homes; // [0] is the writer's
    std::atomic<std::size_t> nextReader{0};

    explicit Homes(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            Home home{std::make_unique<QThread>(), std::make_unique<QObject>()};
            home.thread->setObjectName(i == 0 ? QStringLiteral("storage-writer") : QStringLiteral("storage-reader"));
            // Work queued to the context runs on the thread the object lives in, so this move is
            // what makes it an address for that thread.
            home.context->moveToThread(home.thread.get());
            home.thread->start();
            homes.push_back(std::move(home));
        }
    }
    ~Homes()
    {
        for (auto &home : homes) {
            Q_ASSERT(QThread::currentThread() != home.thread.get());
            home.thread->quit();
            home.thread->wait();
            home.context.reset(); // its thread has finished: safe to delete here
        }
    }
};

ConnectionPool::ConnectionPool(std::filesystem::path path, Configuration configuration, bool inMemory)
    : m_path(std::move(path)), m_configuration(std::move(configuration)), m_inMemory(inMemory)
{
    // Each connection to ":memory:" would get a database of its own, so such a pool has no
    // readers; a file pool has at least one, even for a limit of 0.
    const std::size_t readers = inMemory ? 0 : static_cast<std::size_t>(std::max(1, m_configuration.maximumReaders));
    m_homes = std::make_unique<Homes>(1 + readers);
}

ConnectionPool::~ConnectionPool()
{
    // Threads first: nothing may run on a connection while it closes.
    m_homes.reset();
}

QObject *ConnectionPool::writerHome() const
{
    return m_homes->homes.front().context.get();
}

QObject *ConnectionPool::readerHome()
{
    if (m_homes->homes.size() == 1)
        return writerHome();
    const std::size_t readers = m_homes->homes.size() - 1;
    // Round robin past the writer at index 0: with two readers, counter values 0, 1, 2 pick homes
    // 1, 2, 1.
    return m_homes->homes[1 + m_homes->nextReader++ % readers].context.get();
}

std::shared_ptr<ConnectionPool> ConnectionPool::openFile(const std::filesystem::path &path, Configuration configuration)
{
    std::shared_ptr<ConnectionPool> pool(new ConnectionPool(path, std::move(configuration), false));
    pool->m_writer = pool->openConnection(SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    SQLite::Statement mode(*pool->m_writer, "PRAGMA journal_mode = WAL");
    if (!mode.executeStep() || mode.getColumn(0).getString() != "wal")
        throw SQLite::Exception("write-ahead logging could not be switched on for " + path.string());
    return pool;
}

std::shared_ptr<ConnectionPool> ConnectionPool::openInMemory(Configuration configuration)
{
    std::shared_ptr<ConnectionPool> pool(new ConnectionPool(":memory:", std::move(configuration), true));
    pool->m_writer = pool->openConnection(SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_MEMORY);
    return pool;
}

std::unique_ptr<SQLite::Database> ConnectionPool::openConnection(int flags)
{
    auto db = std::make_unique<SQLite::Database>(m_path, flags);
    for (const auto &step : m_configuration.prepare)
        step(*db);
    return db;
}

void ConnectionPool::checkpoint()
{
    if (m_inMemory)
        return;
    std::lock_guard lock(m_writerMutex);
    sqlite3 *db = m_writer->getHandle();
    int logFrames = 0;
    int copied = 0;
    // PASSIVE copies what it can without waiting for readers or writers, so SQLITE_OK alone does
    // not mean the whole log was copied; the two frame counts tell.
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    if (rc == SQLITE_OK && copied >= logFrames)
        return;
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        throw SQLite::Exception(db, rc);
    sqlite3_file *log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
        throw SQLite::Exception("the write-ahead log of " + m_path.string() + " cannot be synced");
    if (const int synced = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); synced != SQLITE_OK)
        throw SQLite::Exception("the write-ahead log of " + m_path.string() + " cannot be synced", synced);
}

void ConnectionPool::rollbackQuietly(SQLite::Database &db) noexcept
{
    try {
        // Autocommit is 0 only inside an open transaction; otherwise ROLLBACK would itself fail.
        if (sqlite3_get_autocommit(db.getHandle()) == 0)
            db.exec("ROLLBACK");
    } catch (...) {
        // The transaction may already be gone (SQLite rolls back on some errors).
    }
}

ConnectionPool::Lease::Lease(ConnectionPool &pool) : m_pool(pool)
{
    std::unique_lock lock(pool.m_readersMutex);
    for (;;) {
        if (!pool.m_idleReaders.empty()) {
            m_connection = std::move(pool.m_idleReaders.back());
            pool.m_idleReaders.pop_back();
            return;
        }
        if (pool.m_openReaders < std::max(1, pool.m_configuration.maximumReaders)) {
            // The slot is claimed before unlocking, so threads arriving during the slow open count
            // it and cannot exceed the limit.
            ++pool.m_openReaders;
            lock.unlock();
            try {
                m_connection = pool.openConnection(SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
            } catch (...) {
                lock.lock();
                --pool.m_openReaders;
                // The freed slot lets one waiter try to open a connection itself; without this
                // wake-up it could sleep with no reader left to return.
                pool.m_readerReturned.notify_one();
                throw;
            }
            return;
        }
        // Waiting releases the mutex, and the loop checks again because a wake-up may be spurious
        // or another thread may have taken the connection.
        pool.m_readerReturned.wait(lock);
    }
}

ConnectionPool::Lease::~Lease()
{
    std::lock_guard lock(m_pool.m_readersMutex);
    // The connection stays open while idle, so m_openReaders is left unchanged.
    m_pool.m_idleReaders.push_back(std::move(m_connection));
    m_pool.m_readerReturned.notify_one();
}

} // namespace taldo::store
