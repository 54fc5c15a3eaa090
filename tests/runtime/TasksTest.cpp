/*
 * Exercises callOn, detach and runEventsUntil with real threads and a clock moved by hand. In the
 * callOn tests an actor usually lives on a second thread, the test's thread sends it work, and
 * syncWait keeps this thread's events running until the answer, an exception or a cancellation is
 * back. The detach tests have no task left to wait for, so they read the effects instead: log
 * entries, sleeps still pending, or a vector the coroutine fills.
 */
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace taldo::runtime;

namespace {

// An actor's home: a started thread with its event loop, and one QObject on it.
struct Home {
    QThread thread;
    QObject *actor = new QObject;

    Home()
    {
        // The actor is created without a parent because Qt refuses to move an object that has one.
        actor->moveToThread(&thread);
        thread.start();
    }
    ~Home()
    {
        // The order matters: the deletion is posted to the actor's own thread, which handles it
        // before it ends, and wait() must return before the QThread member is destroyed, since
        // destroying a running QThread aborts the program.
        actor->deleteLater();
        thread.quit();
        thread.wait();
    }
};

// Captures what the message handler gets while a test runs.
struct LogCapture {
    struct Entry {
        QtMsgType type;
        std::string category;
        std::string message;
    };
    // Static because a Qt message handler is a plain function pointer, so the lambda below cannot
    // capture an instance. Two captures would share this list, and the constructor empties it for
    // the next test.
    static inline std::vector<Entry> entries;
    QtMessageHandler previous;

    LogCapture()
    {
        entries.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            entries.push_back({type, context.category ? context.category : "", text.toStdString()});
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

TEST(CallOn, RunsOnTheActorsThreadAndComesBackWithTheValue)
{
    Home home;
    QThread *ranOn = nullptr;
    QThread *cameBackOn = nullptr;
    // The lambda is kept in a named local: a lambda coroutine reaches its captures through the
    // closure object, which must outlive each suspension.
    auto caller = [&]() -> QCoro::Task<int> {
        int value = co_await callOn(home.actor, [&] {
            ranOn = QThread::currentThread();
            return 42;
        });
        cameBackOn = QThread::currentThread();
        co_return value;
    };
    EXPECT_EQ(syncWait(caller()), 42);
    EXPECT_EQ(ranOn, &home.thread);
    EXPECT_EQ(cameBackOn, QCoreApplication::instance()->thread());
}

TEST(CallOn, AwaitsACoroutineThatCallsBackIntoTheCallersThread)
{
    Home home;
    QObject mainActor;
    auto result = syncWait(callOn(home.actor, [&]() -> QCoro::Task<std::string> {
        // The worker waits here for the main thread, while the main thread waits for the worker.
        // This ends only because syncWait processes events; a plain blocking wait would deadlock.
        auto fromMain = co_await callOn(&mainActor, [] { return std::string("main"); });
        co_return fromMain + (QThread::currentThread() == &home.thread ? " then worker" : " then elsewhere");
    }));
    EXPECT_EQ(result, "main then worker");
}

TEST(CallOn, BringsTheActorsExceptionBack)
{
    Home home;
    try {
        syncWait(callOn(home.actor, []() -> int { throw std::runtime_error("sin conexión"); }));
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "sin conexión");
    }
    // A second call shows that the exception did not stop the actor from serving later work.
    int calls = 0;
    syncWait(callOn(home.actor, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
}

TEST(CallOn, CallsFromOneThreadStartInTheOrderTheyWereMade)
{
    Home home;
    std::vector<int> order; // touched only on the actor's thread
    std::vector<QCoro::Task<void>> calls;
    for (int i = 0; i < 100; ++i)
        calls.push_back(callOn(home.actor, [&order, i] { order.push_back(i); }));
    for (auto &call : calls)
        syncWait(call);
    // The vector is copied out on the actor's thread, the one that filled it, so the test's thread
    // never reads it directly.
    auto seen = syncWait(callOn(home.actor, [&order] { return order; }));
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(CallOn, TheActorIsOnItsHomeOnlyOnItsOwnThread)
{
    Home home;
    EXPECT_FALSE(isOnHome(home.actor));
    EXPECT_TRUE(syncWait(callOn(home.actor, [actor = home.actor] { return isOnHome(actor); })));
    EXPECT_FALSE(isOnHome(nullptr));
}

TEST(CallOn, OnTheActorsOwnThreadRunsAtOnce)
{
    QObject local;
    bool ran = false;
    auto task = callOn(&local, [&] { ran = true; });
    // Checked before syncWait, so the work must have run inside callOn itself and not from a
    // queued event.
    EXPECT_TRUE(ran);
    syncWait(task);
}

TEST(CallOn, AnActorDeletedBeforeTheCallRanBreaksThePromise)
{
    // Started only after both calls are queued. With a running thread the first call could delete
    // the actor before the second callOn had used the pointer.
    QThread notStarted;
    auto *actor = new QObject;
    actor->moveToThread(&notStarted);
    bool ran = false;
    // Queued in order on the actor's thread: the first call deletes the actor.
    auto deleting = callOn(actor, [actor] { delete actor; });
    auto late = callOn(actor, [&] { ran = true; });
    notStarted.start();
    syncWait(deleting);
    EXPECT_THROW(syncWait(late), BrokenPromiseError);
    EXPECT_FALSE(ran);
    notStarted.quit();
    notStarted.wait();
}

TEST(CallOn, AnActorWhoseThreadHasFinishedBreaksThePromise)
{
    QThread finished;
    auto *actor = new QObject;
    actor->moveToThread(&finished);
    finished.start();
    // One finished call proves that the thread's event loop is running before it is told to quit.
    syncWait(callOn(actor, [] {}));
    finished.quit();
    finished.wait();
    EXPECT_THROW(syncWait(callOn(actor, [] {})), BrokenPromiseError);
    // Deleted directly because the thread has ended: no loop remains there to carry out a
    // deleteLater.
    delete actor;
}

TEST(CallOn, ACancelledCallerStopsWaitingAndTheActorSeesTheStop)
{
    Home home;
    // Nothing completes this one, so only the stop can end the wait. The lambda holds copies of
    // both completions, and completing its copy of actorSawStop wakes the wait on the original:
    // copies share their state.
    Completion<int> never;
    Completion<void> actorSawStop;
    std::stop_source source;
    auto task = callOn(
        home.actor,
        [never, actorSawStop](std::stop_token stop) mutable -> QCoro::Task<int> {
            try {
                co_return co_await never.wait(stop);
            } catch (const CancelledError &) {
                actorSawStop.complete();
                throw;
            }
        },
        source.get_token());
    source.request_stop();
    EXPECT_THROW(syncWait(task), CancelledError);
    // The caller may be released before the actor reaches its catch block, so this waits for the
    // actor's side before Home is torn down.
    syncWait(actorSawStop.wait());
}

TEST(Detach, ATaskThatFailsIsLoggedInItsCategory)
{
    LogCapture log;
    ManualClock clock;
    auto failing = [&]() -> QCoro::Task<int> {
        co_await clock.sleep(1s);
        throw std::runtime_error("disco lleno");
    };
    detach(failing(), "journal flush", lcSession);
    // The coroutine is still in its one-second sleep, so nothing has failed yet.
    EXPECT_TRUE(LogCapture::entries.empty());

    clock.advance(1s);

    ASSERT_EQ(LogCapture::entries.size(), 1u);
    EXPECT_EQ(LogCapture::entries[0].type, QtWarningMsg);
    EXPECT_EQ(LogCapture::entries[0].category, "session");
    EXPECT_EQ(LogCapture::entries[0].message, "task journal flush failed: disco lleno");
}

TEST(Detach, ACancelledTaskIsNotAFailure)
{
    LogCapture log;
    ManualClock clock;
    std::stop_source source;
    detach([&clock, stop = source.get_token()]() -> QCoro::Task<void> { co_await clock.sleep(1h, stop); },
           "poll");
    source.request_stop();
    // No time passes, so only the stop can have ended the one-hour sleep.
    clock.advance(0s);
    for (const auto &entry : LogCapture::entries)
        EXPECT_EQ(entry.type, QtDebugMsg) << entry.message;
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

TEST(Detach, KeepsALambdasCapturesAliveForItsWholeRun)
{
    ManualClock clock;
    std::vector<std::string> seen;
    {
        std::string name = "trainer";
        // The callable itself is handed over, not a task already started from it. The closure and
        // the outer name are gone when the block ends, two seconds before the coroutine reads its
        // copy.
        detach(
            [&clock, &seen, name]() -> QCoro::Task<void> {
                co_await clock.sleep(2s);
                seen.push_back(name);
            },
            "capture");
    }
    clock.advance(2s);
    EXPECT_EQ(seen, std::vector<std::string>{"trainer"});
}

// The wait of an owner that goes away: its deadline counts only after a
// turn of the thread's events, so a wait that starts late still sees work
// that ended in time, its word queued; with nothing to come it gives up.
TEST(RunEventsUntil, ADeadlineThatHasPassedLeavesOneTurn)
{
    const auto clock = std::make_shared<ManualClock>();
    const MonotonicTime deadline = clock->now() + 1s;
    bool ended = false;
    // Queued but not yet run when the clock reaches the deadline on the next line, so a true
    // result needs one turn of events before giving up.
    QMetaObject::invokeMethod(qApp, [&ended] { ended = true; }, Qt::QueuedConnection);
    clock->advance(1s);
    EXPECT_TRUE(runEventsUntil(clock, deadline, [&ended] { return ended; }));
    EXPECT_FALSE(runEventsUntil(clock, deadline, [] { return false; }));

    // Passed in the turn that ends the work: ended.
    ended = false;
    // The clock stands at 1 s and the deadline at 2 s. The queued call moves the clock to 2 s and
    // ends the work in the same turn, so the condition must count before the deadline.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            clock->advance(1s);
            ended = true;
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(runEventsUntil(clock, clock->now() + 1s, [&ended] { return ended; }));
}

} // namespace
