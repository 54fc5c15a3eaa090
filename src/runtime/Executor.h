#pragma once

// Every suspended runtime wait (sleep, channel receive, completion, cross-thread
// call) is resumed on the thread that started waiting, through that thread's
// Executor: a queue of coroutines to resume and calls to run, drained by the
// thread's Qt event loop. A waker on any thread only appends to the queue and
// wakes the loop, so a producer never runs consumer code inside its own call,
// and a coroutine never continues on a thread other than its own.
//
// The queue is guarded by a std::mutex, which is also what orders a waker's
// writes before the woken code's reads (for ThreadSanitizer too: nothing is
// handed over through Qt's own event queue).
//
// A thread that waits must run a Qt event loop (QCoreApplication::exec,
// QThread::exec, runtime::syncWait, ...). ManualClock::advance also drains the
// calling thread's queue, which is how tests run in virtual time.

#include <coroutine>
#include <memory>

class QObject;
class QThread;

namespace taldo::runtime {

class Executor {
public:
    // A call queued on an executor. Dropping it unrun must be safe (a call's
    // destructor reports the broken promise to its caller).
    struct Job {
        virtual ~Job() = default;
        virtual void run() = 0;
    };

    // The executor of the calling thread, made on first use.
    static std::shared_ptr<Executor> current();
    // The executor of `thread`, made on first use from any thread (the
    // thread may not have started yet). Null once that thread has finished.
    static std::shared_ptr<Executor> forThread(QThread *thread);

    ~Executor();
    Executor(const Executor &) = delete;
    Executor &operator=(const Executor &) = delete;

    // Queues a coroutine to be resumed, or a call to be run, on this
    // executor's thread. Callable from any thread. After the thread has
    // finished, a coroutine is dropped with a warning (never resumed) and a
    // call is destroyed unrun.
    void post(std::coroutine_handle<> coroutine);
    void post(std::unique_ptr<Job> job);

    // Runs everything queued, including what the resumed code queues in turn,
    // until nothing is left. Only on the home thread. Returns how many ran.
    std::size_t runUntilIdle();

    bool isCurrent() const;

private:
    friend struct ExecutorAccess;
    struct Private;
    explicit Executor(std::unique_ptr<Private> d);
    std::size_t runBatch();

    std::unique_ptr<Private> d;
};

// Runs everything queued on the calling thread (see Executor::runUntilIdle).
std::size_t runPending();

// True when called on the thread that `actor` lives on. Actors check it at the
// entry of their members: `Q_ASSERT(runtime::isOnHome(this));`.
bool isOnHome(const QObject *actor);

} // namespace taldo::runtime
