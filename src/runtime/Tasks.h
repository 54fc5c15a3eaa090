#pragma once

// Starting tasks and calling actors.
//
// Asynchronous operations are coroutines returning QCoro::Task<T>. A task
// starts running when it is called and runs up to its first suspension; it
// keeps running when its Task object is dropped, so every task that is not
// awaited must be started with detach(), which logs its failure instead of
// losing it.
//
// An actor is a QObject whose state is touched only on its home thread (the
// thread it lives on). Code on another thread reaches it with callOn(), which
// runs a function on the actor's thread and brings its result, or its
// exception, back to the caller's thread.
//
// g++ 12 destroys a lambda temporary twice when it is written inside a
// co_await expression and its captures own something: build the task in a
// local first (`auto task = callOn(actor, [name] {...}); co_await std::move(task);`).

#include "runtime/Clock.h"
#include "runtime/Completion.h"
#include "runtime/Executor.h"
#include "runtime/LogCategories.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace taldo::runtime {

using LogCategory = QMessageLogger::CategoryFunction;

namespace detail {

template <typename T>
struct TaskValue {
    using type = T;
    static constexpr bool isTask = false;
};
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
    static constexpr bool isTask = true;
};

// Calls `fn` with the stop token when it takes one.
template <typename F>
decltype(auto) invokeWithStop(F &fn, const std::stop_token &stop)
{
    if constexpr (std::is_invocable_v<F &, std::stop_token>)
        return std::invoke(fn, stop);
    else
        return std::invoke(fn);
}

template <typename F, bool takesStop = std::is_invocable_v<F &, std::stop_token>>
struct CallResultOf {
    using type = std::invoke_result_t<F &, std::stop_token>;
};
template <typename F>
struct CallResultOf<F, false> {
    using type = std::invoke_result_t<F &>;
};
template <typename F>
using CallResult = typename CallResultOf<F>::type;

void reportDetachedFailure(std::string_view name, LogCategory category, std::exception_ptr error);

template <typename T>
QCoro::Task<void> watchDetached(QCoro::Task<T> task, std::string name, LogCategory category)
{
    try {
        co_await task;
    } catch (...) {
        reportDetachedFailure(name, category, std::current_exception());
    }
}

template <typename F>
QCoro::Task<void> runDetached(F fn, std::string name, LogCategory category)
{
    // `fn` lives in this frame, so a lambda's captures outlive its coroutine.
    try {
        co_await std::invoke(fn);
    } catch (...) {
        reportDetachedFailure(name, category, std::current_exception());
    }
}

// Delivers a cross-thread call's outcome; when dropped undelivered (the actor
// was deleted before the call ran) the caller gets BrokenPromiseError.
template <typename R>
class Resolver {
public:
    explicit Resolver(Completion<R> c) : done(std::move(c)) {}
    Resolver(Resolver &&other) noexcept : done(other.done), armed(std::exchange(other.armed, false)) {}
    Resolver &operator=(Resolver &&) = delete;
    ~Resolver()
    {
        if (armed)
            done.fail(std::make_exception_ptr(BrokenPromiseError()));
    }

    template <typename V>
    void complete(V &&value)
    {
        armed = false;
        done.complete(std::forward<V>(value));
    }
    void complete()
    {
        armed = false;
        done.complete();
    }
    void fail(std::exception_ptr error)
    {
        armed = false;
        done.fail(std::move(error));
    }

private:
    Completion<R> done;
    bool armed = true;
};

// Runs a call whose function returns a task. The function object is moved
// into this frame, so a lambda's captures outlive the coroutine it starts.
template <typename R, typename F>
QCoro::Task<void> deliverTask(Resolver<R> resolver, F fn, std::stop_token stop)
{
    try {
        if constexpr (std::is_void_v<R>) {
            co_await invokeWithStop(fn, stop);
            resolver.complete();
        } else {
            resolver.complete(co_await invokeWithStop(fn, stop));
        }
    } catch (...) {
        resolver.fail(std::current_exception());
    }
}

template <typename F, typename R>
void runCall(F &fn, Resolver<R> &resolver, const std::stop_token &stop)
{
    using Result = CallResult<F>;
    if constexpr (TaskValue<Result>::isTask) {
        deliverTask<R>(std::move(resolver), std::move(fn), stop);
    } else {
        try {
            if constexpr (std::is_void_v<R>) {
                invokeWithStop(fn, stop);
                resolver.complete();
            } else {
                resolver.complete(invokeWithStop(fn, stop));
            }
        } catch (...) {
            resolver.fail(std::current_exception());
        }
    }
}

// A cross-thread call waiting in its actor's executor. When the actor is
// deleted first, the call is dropped unrun and its caller gets
// BrokenPromiseError. (The guard is read on the actor's thread, where the
// actor is deleted.)
template <typename F, typename R>
struct CallJob final : Executor::Job {
    CallJob(QObject *actor, F f, Resolver<R> r, std::stop_token s)
        : guard(actor), fn(std::move(f)), resolver(std::move(r)), stop(std::move(s))
    {
    }
    void run() override
    {
        if (guard)
            runCall(fn, resolver, stop);
    }

    QPointer<QObject> guard;
    F fn;
    Resolver<R> resolver;
    std::stop_token stop;
};

template <typename A>
struct AwaitValue {
    using type = decltype(std::declval<A &>().await_resume());
};
template <typename T>
struct AwaitValue<QCoro::Task<T>> {
    using type = T;
};

} // namespace detail

// Runs the calling thread's event loop until `awaitable` (a QCoro::Task or a
// runtime awaiter) has ended, then returns its value or rethrows its error.
// For tests and the program's entry only: component code awaits instead,
// and an owner that waits as it goes away uses runEventsUntil (a nested loop
// returns at once after a quit that came outside the application's loop).
template <typename A>
auto syncWait(A &&awaitable) -> typename detail::AwaitValue<std::remove_cvref_t<A>>::type
{
    using T = typename detail::AwaitValue<std::remove_cvref_t<A>>::type;
    using Slot = std::conditional_t<std::is_void_v<T>, detail::Unit, T>;
    std::optional<Slot> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::forward<A>(awaitable);
                value.emplace();
            } else {
                value.emplace(co_await std::forward<A>(awaitable));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto task = run();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// Runs the calling thread's events until `done()` holds or `deadline` has
// passed on `clock`, and tells whether `done()` holds. A deadline counts
// only after one turn of the events, so a deadline that had passed before
// the call still leaves what is queued its turn. For an owner that must
// wait on its own thread for work it stopped, as it goes away. Not a nested
// event loop: once the application has been told to quit and is no longer in
// its own loop, every QEventLoop returns at once (syncWait's too), and a wait
// on one would be cut short. Any thread with an event loop; the deadline is
// the clock's, so a ManualClock's advance ends the wait in a test.
bool runEventsUntil(const std::shared_ptr<Clock> &clock, MonotonicTime deadline, const std::function<bool()> &done);

// Starts `task` (already running) as a detached task: nobody awaits it, and if
// it ends with an exception the exception is logged as a warning in
// `category` with `name`. A CancelledError is logged at debug level only.
template <typename T>
void detach(QCoro::Task<T> task, std::string_view name, LogCategory category = lcApp)
{
    detail::watchDetached(std::move(task), std::string(name), category);
}

// Calls `fn` (a coroutine function or lambda returning QCoro::Task) and runs
// the task as a detached one. Prefer this form for lambdas: the lambda is kept
// alive as long as its task runs, so its captures stay valid.
template <typename F>
    requires std::invocable<F &> && detail::TaskValue<std::invoke_result_t<F &>>::isTask
void detach(F fn, std::string_view name, LogCategory category = lcApp)
{
    detail::runDetached(std::move(fn), std::string(name), category);
}

// The same for a task: true once `task` has ended (a failure is logged in
// `category` with `name`, as a detached task's). False when the deadline came
// first: the task runs on by itself, and nothing of this call is touched when
// it ends.
template <typename T>
bool runEventsUntilEnded(const std::shared_ptr<Clock> &clock, MonotonicTime deadline, QCoro::Task<T> task,
                         std::string_view name, LogCategory category = lcApp)
{
    auto ended = std::make_shared<bool>(false);
    detach(
        [ended, task = std::move(task)]() mutable -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (...) {
                *ended = true;
                throw;
            }
            *ended = true;
        },
        name, category);
    return runEventsUntil(clock, deadline, [&ended] { return *ended; });
}

// The type of `co_await callOn(actor, fn)`.
template <typename F>
using CallValue = typename detail::TaskValue<detail::CallResult<F>>::type;

// Runs `fn` on the home thread of `actor` and returns its outcome on the
// calling thread. `fn` may return a plain value, void or a QCoro::Task, and may
// take a std::stop_token (it then receives `stop`). Its exception is rethrown
// to the caller. When the caller is already on the actor's thread, `fn` runs at
// once; otherwise it is queued on the executor of the actor's thread, and the
// calls one thread makes to that thread start in the order they were made. A
// call that returns a task starts it there and lets the next call start at the
// task's first suspension (actors are re-entrant at every co_await).
//
// The wait honours `stop`: the caller gets CancelledError and the outcome is
// dropped when it comes. When the actor is deleted before `fn` has run, the
// caller gets BrokenPromiseError. `fn` is moved to the actor's thread: capture
// by value, and reach the actor's members only inside `fn`.
template <typename F>
[[nodiscard]] QCoro::Task<CallValue<F>> callOn(QObject *actor, F fn, std::stop_token stop = {})
{
    using R = CallValue<F>;
    Completion<R> done;
    if (actor->thread() == QThread::currentThread()) {
        detail::Resolver<R> resolver(done);
        detail::runCall(fn, resolver, stop);
    } else if (auto home = Executor::forThread(actor->thread())) {
        home->post(std::make_unique<detail::CallJob<F, R>>(actor, std::move(fn), detail::Resolver<R>(done), stop));
    } else {
        done.fail(std::make_exception_ptr(BrokenPromiseError()));
    }
    if constexpr (std::is_void_v<R>)
        co_await done.take(stop);
    else
        co_return co_await done.take(stop);
}

} // namespace taldo::runtime
