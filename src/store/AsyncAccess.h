#pragma once

// Asynchronous reads and writes through a connection pool: the repositories'
// one road to the database. Each call keeps the pool alive for its whole run
// (the pool is taken by value), so a repository may be a temporary.
//
// Trap: g++ 12 destroys some temporaries of a co_await expression twice (a
// lambda with captures passed to a coroutine is one). Build the task in a
// local first, then await it:
//     auto task = writeAsync(pool, std::move(work));
//     co_await std::move(task);

#include "runtime/Tasks.h"
#include "store/ConnectionPool.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <type_traits>

namespace taldo::store {

// Runs f(SQLite::Database&) in one read transaction on a reading thread and
// gives its result (or its error) back on the calling thread.
template <class F, class R = std::invoke_result_t<F, SQLite::Database &>>
QCoro::Task<R> readAsync(std::shared_ptr<ConnectionPool> pool, F f)
{
    // The lambda holds the pool by address: the frame of this coroutine keeps
    // it alive, so its last reference is never dropped on a storage thread.
    ConnectionPool *raw = pool.get();
    auto job = [raw, f = std::move(f)]() mutable -> R { return raw->read(f); };
    auto task = runtime::callOn(pool->readerHome(), std::move(job));
    if constexpr (std::is_void_v<R>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

// Runs f(SQLite::Database&) in one write transaction on the writing thread.
template <class F, class R = std::invoke_result_t<F, SQLite::Database &>>
QCoro::Task<R> writeAsync(std::shared_ptr<ConnectionPool> pool, F f)
{
    ConnectionPool *raw = pool.get();
    auto job = [raw, f = std::move(f)]() mutable -> R { return raw->write(f); };
    auto task = runtime::callOn(pool->writerHome(), std::move(job));
    if constexpr (std::is_void_v<R>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

// Runs pool->checkpoint() on the writing thread.
inline QCoro::Task<> checkpointAsync(std::shared_ptr<ConnectionPool> pool)
{
    ConnectionPool *raw = pool.get();
    auto task = runtime::callOn(pool->writerHome(), [raw] { raw->checkpoint(); });
    co_await std::move(task);
}

} // namespace taldo::store
