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

#include "store/ConnectionPool.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <type_traits>

namespace taldo::store {

template <class F, class R = std::invoke_result_t<F, SQLite::Database &>>
QCoro::Task<R> readAsync(std::shared_ptr<ConnectionPool> pool, F f)
{
    if constexpr (std::is_void_v<R>) {
        pool->read(f);
        co_return;
    } else
        co_return pool->read(f);
}

template <class F, class R = std::invoke_result_t<F, SQLite::Database &>>
QCoro::Task<R> writeAsync(std::shared_ptr<ConnectionPool> pool, F f)
{
    if constexpr (std::is_void_v<R>) {
        pool->write(f);
        co_return;
    } else
        co_return pool->write(f);
}

} // namespace taldo::store
