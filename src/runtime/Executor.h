#pragma once

// Every suspended runtime wait (sleep, channel receive, completion, cross-thread
// call) is resumed on the thread that started waiting, through that thread's
// Executor: a queue of coroutines to resume, drained by the thread's Qt event
// loop. A waker on any thread only appends to the queue and wakes the loop, so
// a producer never runs consumer code inside its own call, and a coroutine
// never continues on a thread other than its own.
//
// A thread that waits must run a Qt event loop (QCoreApplication::exec,
// QThread::exec, QCoro::waitFor, ...). ManualClock::advance also drains the
// calling thread's queue, which is how tests run in virtual time.

#include <atomic>
#include <coroutine>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QAbstractEventDispatcher;

namespace taldo::runtime {

class Executor : public std::enable_shared_from_this<Executor> {
public:
    // The executor of the calling thread, made on first use. The thread must
    // already have a Qt event dispatcher (the main thread once QCoreApplication
    // exists; every QThread once started).
    static std::shared_ptr<Executor> current();

    ~Executor();
    Executor(const Executor &) = delete;
    Executor &operator=(const Executor &) = delete;

    // Queues a coroutine to be resumed on this executor's thread. Callable from
    // any thread. After the thread has finished, the coroutine is dropped with
    // a warning (its frame is never resumed).
    void post(std::coroutine_handle<> coroutine);

    // Resumes everything queued on this thread, including what the resumed
    // coroutines queue in turn, until nothing is left. Only on the home thread.
    // Returns how many coroutines ran.
    std::size_t runUntilIdle();

    bool isCurrent() const;

private:
    friend struct ExecutorAccess;
    struct Private;
    explicit Executor(std::unique_ptr<Private> d);
    std::size_t runBatch();
    void shutDown();

    std::unique_ptr<Private> d;
};

// Resumes everything queued on the calling thread (see Executor::runUntilIdle).
std::size_t runPending();

// True when called on the thread that `actor` lives on. Actors check it at the
// entry of their members: `Q_ASSERT(runtime::isOnHome(this));`.
bool isOnHome(const QObject *actor);

} // namespace taldo::runtime
