#include "runtime/Executor.h"

#include "runtime/LogCategories.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <thread>

namespace taldo::runtime {

struct Executor::Private {
    std::mutex mutex;
    std::vector<std::coroutine_handle<>> queue;
    // A wake-up of the event loop is on its way; no need for another one.
    bool wakePending = false;
    bool alive = true;
    std::atomic<bool> hasWork{false};
    QAbstractEventDispatcher *dispatcher = nullptr;
    std::thread::id thread = std::this_thread::get_id();
};

namespace {

// Owns the calling thread's executor and the QObject through which the thread's
// event loop drains it.
struct ThreadSlot {
    std::shared_ptr<Executor> executor;
    QObject *context = nullptr;

    ~ThreadSlot();
};

thread_local ThreadSlot slot;

std::mutex mainMutex;
std::weak_ptr<Executor> mainExecutor;

} // namespace

// Declared here so that ThreadSlot and the post routine can reach shutDown().
struct ExecutorAccess {
    static void shutDown(Executor &e) { e.shutDown(); }
    static void drain(Executor &e)
    {
        if (e.d->hasWork.load(std::memory_order_acquire))
            e.runBatch();
    }
};

namespace {

ThreadSlot::~ThreadSlot()
{
    if (executor)
        ExecutorAccess::shutDown(*executor);
    delete context;
}

void shutDownMainExecutor()
{
    std::shared_ptr<Executor> e;
    {
        std::lock_guard lock(mainMutex);
        e = mainExecutor.lock();
    }
    if (e)
        ExecutorAccess::shutDown(*e);
}

} // namespace

Executor::Executor(std::unique_ptr<Private> p) : d(std::move(p)) {}

Executor::~Executor() = default;

std::shared_ptr<Executor> Executor::current()
{
    if (slot.executor)
        return slot.executor;

    auto p = std::make_unique<Private>();
    p->dispatcher = QAbstractEventDispatcher::instance();
    Q_ASSERT_X(p->dispatcher, "Executor::current", "a thread that waits needs a Qt event loop");
    auto *dispatcher = p->dispatcher;
    std::shared_ptr<Executor> executor(new Executor(std::move(p)));
    Executor *raw = executor.get();

    slot.context = new QObject;
    if (dispatcher) {
        // The dispatcher announces every return from a wait; a pending batch is
        // run then, between two rounds of the thread's other events.
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, slot.context,
                         [raw] { ExecutorAccess::drain(*raw); }, Qt::DirectConnection);
    }
    QThread *thread = QThread::currentThread();
    auto *app = QCoreApplication::instance();
    if (app && thread == app->thread()) {
        // The main dispatcher dies with the application object; stop waking it then.
        std::lock_guard lock(mainMutex);
        if (mainExecutor.expired()) {
            static bool routineAdded = false;
            if (!routineAdded) {
                qAddPostRoutine(shutDownMainExecutor);
                routineAdded = true;
            }
        }
        mainExecutor = executor;
    } else if (thread) {
        // A QThread deletes its dispatcher right after `finished`.
        QObject::connect(thread, &QThread::finished, slot.context, [raw] { ExecutorAccess::shutDown(*raw); },
                         Qt::DirectConnection);
    }
    slot.executor = executor;
    return executor;
}

void Executor::post(std::coroutine_handle<> coroutine)
{
    bool dropped = false;
    {
        std::lock_guard lock(d->mutex);
        if (!d->alive) {
            dropped = true;
        } else {
            d->queue.push_back(coroutine);
            d->hasWork.store(true, std::memory_order_release);
            if (!d->wakePending && d->dispatcher) {
                d->wakePending = true;
                d->dispatcher->wakeUp();
            }
        }
    }
    if (dropped)
        qCWarning(lcApp) << "a wait was resumed after its thread had finished; it is dropped";
}

std::size_t Executor::runBatch()
{
    std::vector<std::coroutine_handle<>> batch;
    {
        std::lock_guard lock(d->mutex);
        batch.swap(d->queue);
        d->wakePending = false;
        d->hasWork.store(false, std::memory_order_relaxed);
    }
    for (auto coroutine : batch)
        coroutine.resume();
    return batch.size();
}

std::size_t Executor::runUntilIdle()
{
    Q_ASSERT(isCurrent());
    std::size_t total = 0;
    while (std::size_t ran = runBatch())
        total += ran;
    return total;
}

bool Executor::isCurrent() const { return d->thread == std::this_thread::get_id(); }

void Executor::shutDown()
{
    std::vector<std::coroutine_handle<>> dropped;
    {
        std::lock_guard lock(d->mutex);
        d->alive = false;
        d->dispatcher = nullptr;
        dropped.swap(d->queue);
    }
    if (!dropped.empty())
        qCWarning(lcApp) << dropped.size() << "waits were still queued when their thread finished";
}

std::size_t runPending() { return Executor::current()->runUntilIdle(); }

bool isOnHome(const QObject *actor) { return actor && actor->thread() == QThread::currentThread(); }

} // namespace taldo::runtime
