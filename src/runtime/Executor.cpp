#include "runtime/Executor.h"

#include "runtime/LogCategories.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace taldo::runtime {

struct Executor::Private {
    struct Item {
        std::coroutine_handle<> coroutine;
        std::unique_ptr<Job> job;
    };

    QThread *thread = nullptr;
    std::mutex mutex;
    std::vector<Item> queue;
    // A wake-up of the event loop is on its way; no need for another one.
    bool wakePending = false;
    bool alive = true;
    std::atomic<bool> hasWork{false};
    std::atomic<bool> attached{false};
    QAbstractEventDispatcher *dispatcher = nullptr;
    // Lives on the home thread; receives the dispatcher's `awake`.
    QObject *context = nullptr;
};

// The slots connected below are lambdas without captures: they find their
// executor again through the registry, so no data crosses threads outside our
// own mutexes (a function-pointer slot would hand its pointer over unordered).
struct ExecutorAccess {
    static std::mutex registryMutex;
    static std::unordered_map<QThread *, std::shared_ptr<Executor>> registry;
    static thread_local std::weak_ptr<Executor> cached;

    static std::shared_ptr<Executor> lookUp(QThread *thread, bool create);
    static void attach(Executor &e, QAbstractEventDispatcher *dispatcher);
    static void shutDown(QThread *thread);

    static void drainCurrent()
    {
        auto e = cached.lock();
        if (!e)
            e = lookUp(QThread::currentThread(), false);
        if (e && e->d->hasWork.load(std::memory_order_acquire))
            e->runBatch();
    }
    static void attachCurrent()
    {
        if (auto e = lookUp(QThread::currentThread(), false))
            attach(*e, QAbstractEventDispatcher::instance());
    }
    static void shutDownMain()
    {
        if (auto *app = QCoreApplication::instance())
            shutDown(app->thread());
    }
};

std::mutex ExecutorAccess::registryMutex;
std::unordered_map<QThread *, std::shared_ptr<Executor>> ExecutorAccess::registry;
thread_local std::weak_ptr<Executor> ExecutorAccess::cached;

std::shared_ptr<Executor> ExecutorAccess::lookUp(QThread *thread, bool create)
{
    std::unique_lock lock(registryMutex);
    if (auto it = registry.find(thread); it != registry.end()) {
        auto existing = it->second;
        lock.unlock();
        // Made while the thread was starting: its dispatcher may have come
        // after the lookup and `started` before the connection below.
        if (!existing->d->attached.load(std::memory_order_acquire))
            if (auto *dispatcher = QAbstractEventDispatcher::instance(thread))
                attach(*existing, dispatcher);
        return existing;
    }
    if (!create || thread->isFinished())
        return nullptr;

    auto p = std::make_unique<Executor::Private>();
    p->thread = thread;
    p->context = new QObject;
    if (p->context->thread() != thread)
        p->context->moveToThread(thread);
    QObject *context = p->context;
    std::shared_ptr<Executor> executor(new Executor(std::move(p)));
    registry.emplace(thread, executor);
    lock.unlock();

    auto *app = QCoreApplication::instance();
    if (!app || thread != app->thread()) {
        // A QThread creates its dispatcher when it starts and deletes it right
        // after `finished`; both signals are emitted on the thread itself.
        QObject::connect(
            thread, &QThread::started, context, [] { attachCurrent(); }, Qt::DirectConnection);
        QObject::connect(
            thread, &QThread::finished, context, [] { shutDown(QThread::currentThread()); }, Qt::DirectConnection);
        // A thread deleted without ever finishing (never started) must not
        // leave its entry for a new thread at the same address.
        QObject::connect(
            thread, &QObject::destroyed, context, [](QObject *gone) { shutDown(static_cast<QThread *>(gone)); },
            Qt::DirectConnection);
    }
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread))
        attach(*executor, dispatcher);
    return executor;
}

void ExecutorAccess::attach(Executor &e, QAbstractEventDispatcher *dispatcher)
{
    if (!dispatcher)
        return;
    std::lock_guard lock(e.d->mutex);
    if (e.d->dispatcher || !e.d->alive)
        return;
    e.d->dispatcher = dispatcher;
    e.d->attached.store(true, std::memory_order_release);
    if (auto *app = QCoreApplication::instance(); app && app->thread() == e.d->thread) {
        // The main dispatcher dies with the application object.
        static std::once_flag routine;
        std::call_once(routine, [] { qAddPostRoutine(&ExecutorAccess::shutDownMain); });
    }
    // The dispatcher announces every return from a wait; a pending batch runs
    // then, between two rounds of the thread's other events.
    QObject::connect(
        dispatcher, &QAbstractEventDispatcher::awake, e.d->context, [] { drainCurrent(); }, Qt::DirectConnection);
    if (!e.d->queue.empty()) {
        e.d->wakePending = true;
        dispatcher->wakeUp();
    }
}

void ExecutorAccess::shutDown(QThread *thread)
{
    std::shared_ptr<Executor> e;
    {
        std::lock_guard lock(registryMutex);
        auto it = registry.find(thread);
        if (it == registry.end())
            return;
        e = std::move(it->second);
        registry.erase(it);
    }
    std::vector<Executor::Private::Item> dropped;
    QObject *context;
    {
        std::lock_guard lock(e->d->mutex);
        e->d->alive = false;
        e->d->dispatcher = nullptr;
        dropped.swap(e->d->queue);
        context = std::exchange(e->d->context, nullptr);
    }
    std::size_t waits = 0;
    for (const auto &item : dropped)
        waits += item.coroutine ? 1 : 0;
    dropped.clear(); // unrun calls report their broken promise here
    if (waits)
        qCWarning(lcApp) << waits << "waits were still queued when their thread finished";
    if (context) {
        if (context->thread() == QThread::currentThread() && QCoreApplication::instance() &&
            thread != QCoreApplication::instance()->thread())
            context->deleteLater(); // we may be inside one of its slots
        else
            delete context;
    }
}

Executor::Executor(std::unique_ptr<Private> p) : d(std::move(p)) {}

Executor::~Executor() = default;

std::shared_ptr<Executor> Executor::current()
{
    if (auto e = ExecutorAccess::cached.lock(); e && e->d->attached.load(std::memory_order_acquire))
        return e;
    auto e = forThread(QThread::currentThread());
    ExecutorAccess::cached = e;
    // Made before the thread had a dispatcher (the main thread before its
    // QCoreApplication): attach now.
    if (e && !e->d->attached.load(std::memory_order_acquire))
        ExecutorAccess::attach(*e, QAbstractEventDispatcher::instance());
    return e;
}

std::shared_ptr<Executor> Executor::forThread(QThread *thread)
{
    return ExecutorAccess::lookUp(thread, true);
}

void Executor::post(std::coroutine_handle<> coroutine)
{
    {
        std::lock_guard lock(d->mutex);
        if (d->alive) {
            d->queue.push_back({coroutine, nullptr});
            d->hasWork.store(true, std::memory_order_release);
            if (!d->wakePending && d->dispatcher) {
                d->wakePending = true;
                d->dispatcher->wakeUp();
            }
            return;
        }
    }
    qCWarning(lcApp) << "a wait was resumed after its thread had finished; it is dropped";
}

void Executor::post(std::unique_ptr<Job> job)
{
    {
        std::lock_guard lock(d->mutex);
        if (d->alive) {
            d->queue.push_back({nullptr, std::move(job)});
            d->hasWork.store(true, std::memory_order_release);
            if (!d->wakePending && d->dispatcher) {
                d->wakePending = true;
                d->dispatcher->wakeUp();
            }
            return;
        }
    }
    job.reset(); // outside the lock: its destructor may post elsewhere
}

std::size_t Executor::runBatch()
{
    std::vector<Private::Item> batch;
    {
        std::lock_guard lock(d->mutex);
        batch.swap(d->queue);
        d->wakePending = false;
        d->hasWork.store(false, std::memory_order_relaxed);
    }
    for (auto &item : batch) {
        if (item.coroutine)
            item.coroutine.resume();
        else
            std::exchange(item.job, nullptr)->run();
    }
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

bool Executor::isCurrent() const { return d->thread == QThread::currentThread(); }

std::size_t runPending() { return Executor::current()->runUntilIdle(); }

bool isOnHome(const QObject *actor) { return actor && actor->thread() == QThread::currentThread(); }

} // namespace taldo::runtime
