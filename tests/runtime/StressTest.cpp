// Real threads: producers on several threads into one channel, and
// cross-thread calls in both directions at once. Bounded in size; run also
// under ThreadSanitizer (`make test-tsan`).

#include "runtime/Broadcast.h"
#include "runtime/Channel.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <QCoreApplication>
#include <QThread>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

using namespace taldo::runtime;

namespace {

constexpr int kThreads = 4;

// Four running threads, each with one QObject living on it that serves as the target for callOn().
// Tests declare it first, so it is destroyed after their tasks and channels.
struct Homes {
    std::array<QThread, kThreads> threads;
    std::array<QObject *, kThreads> actors{};

    Homes()
    {
        for (int i = 0; i < kThreads; ++i) {
            // Created without a parent, because Qt refuses to move an object that has one to
            // another thread.
            actors[i] = new QObject;
            actors[i]->moveToThread(&threads[i]);
            threads[i].start();
        }
    }
    ~Homes()
    {
        for (int i = 0; i < kThreads; ++i) {
            // The deletion is posted before quit(), so the object is destroyed on its own thread.
            // The wait() is needed because destroying a QThread that still runs is a fatal error
            // in Qt.
            actors[i]->deleteLater();
            threads[i].quit();
            threads[i].wait();
        }
    }
};

// The sequence counts up separately for each producer, which lets a reader find losses, duplicates
// and reordering however the threads interleave.
struct Item {
    int producer;
    int sequence;
};

// Takes the channel by value, so the coroutine keeps it alive for as long as it reads.
QCoro::Task<std::vector<std::vector<int>>> consume(Channel<Item> channel)
{
    std::vector<std::vector<int>> seen(kThreads);
    while (auto item = co_await channel.next())
        seen[item->producer].push_back(item->sequence);
    co_return seen;
}

QCoro::Task<std::vector<std::vector<int>>> produceAndConsume(Homes &homes, int perThread)
{
    auto [sender, channel] = Channel<Item>::make(Buffering::unbounded());
    // Starts reading before any producer exists, so sending and receiving overlap.
    auto consumer = consume(std::move(channel));
    std::vector<QCoro::Task<void>> calls;
    for (int p = 0; p < kThreads; ++p) {
        calls.push_back(callOn(homes.actors[p], [sender, p, perThread]() mutable {
            for (int i = 0; i < perThread; ++i)
                sender.send(Item{p, i});
            // Lets go of this producer's copy as soon as its work is done. The consumer sees the
            // end only when the last copy is gone, which is also why the local sender is reset
            // below.
            sender = Sender<Item>();
        }));
    }
    sender = Sender<Item>(); // the channel ends when the last producer lets go
    for (auto &call : calls)
        co_await call;
    co_return co_await consumer;
}

TEST(Stress, ProducersOnSeveralThreadsLoseAndDuplicateNothing)
{
    Homes homes;
    constexpr int perThread = 20000;
    auto seen = syncWait(produceAndConsume(homes, perThread));
    for (int p = 0; p < kThreads; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(perThread)) << "producer " << p;
        // Equal size and the value i at every index i together rule out a lost, repeated or
        // reordered element.
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(seen[p][i], i) << "producer " << p;
    }
}

TEST(Stress, ABoundedChannelAccountsForEveryElementSent)
{
    Homes homes;
    constexpr int perThread = 20000;
    // Nothing reads until all calls have finished, so of the 80000 elements sent at most 64 are
    // still buffered.
    auto [sender, channel] = Channel<Item>::make(Buffering::newest(64));
    std::vector<QCoro::Task<void>> calls;
    for (int p = 0; p < kThreads; ++p) {
        calls.push_back(callOn(homes.actors[p], [sender, p] {
            for (int i = 0; i < perThread; ++i)
                sender.send(Item{p, i});
        }));
    }
    sender = Sender<Item>();
    std::vector<std::vector<int>> seen(kThreads);
    syncWait([&]() -> QCoro::Task<void> {
        // Waits for the producers first. Reading only afterwards gives the buffer time to
        // overflow.
        for (auto &call : calls)
            co_await call;
        while (auto item = co_await channel.next())
            seen[item->producer].push_back(item->sequence);
    }());
    std::size_t received = 0;
    for (const auto &list : seen) {
        received += list.size();
        for (std::size_t i = 1; i < list.size(); ++i)
            ASSERT_LT(list[i - 1], list[i]); // each producer's order is kept
    }
    // Each element was either received or counted as dropped: 64 left in the buffer would go with
    // 79936 drops.
    EXPECT_EQ(received + channel.dropped(), static_cast<std::size_t>(kThreads * perThread));
}

TEST(Stress, CrossThreadCallsInBothDirectionsAtOnce)
{
    Homes homes;
    QObject mainActor;
    constexpr int callsPerThread = 1000;
    int mainCounter = 0; // touched only on the main thread
    std::array<int, kThreads> workerCounters{}; // each touched only on its own thread

    // The inner lambda is itself a coroutine, run on the worker's thread. It refers to the locals
    // of this test, which stay alive because syncWait below does not return before all workers are
    // done.
    auto worker = [&](int p) -> QCoro::Task<std::vector<int>> {
        return callOn(homes.actors[p], [&, p]() -> QCoro::Task<std::vector<int>> {
            std::vector<int> got;
            for (int i = 0; i < callsPerThread; ++i) {
                // The call goes to the main thread while that thread is calling the workers. Both
                // sides suspend instead of blocking; if each blocked until the other answered,
                // they would deadlock.
                got.push_back(co_await callOn(&mainActor, [&] { return ++mainCounter; }));
                ++workerCounters[p];
            }
            co_return got;
        });
    };
    auto mainToWorkers = [&]() -> QCoro::Task<int> {
        int answered = 0;
        for (int i = 0; i < callsPerThread; ++i) {
            for (int p = 0; p < kThreads; ++p)
                answered += co_await callOn(homes.actors[p], [] { return 1; });
        }
        co_return answered;
    };

    auto results = syncWait([&]() -> QCoro::Task<std::vector<std::vector<int>>> {
        std::vector<QCoro::Task<std::vector<int>>> workers;
        // All workers are started before the main thread begins its own calls, so that the two
        // directions overlap.
        for (int p = 0; p < kThreads; ++p)
            workers.push_back(worker(p));
        auto answered = co_await mainToWorkers();
        EXPECT_EQ(answered, kThreads * callsPerThread);
        std::vector<std::vector<int>> all;
        for (auto &w : workers)
            all.push_back(co_await w);
        co_return all;
    }());

    // Each call returned a fresh value of the counter, so the 4 × 1000 answers must all differ. A
    // lost increment or a reply delivered twice would make the set smaller.
    std::set<int> unique;
    for (int p = 0; p < kThreads; ++p) {
        EXPECT_EQ(results[p].size(), static_cast<std::size_t>(callsPerThread));
        unique.insert(results[p].begin(), results[p].end());
    }
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * callsPerThread));
    EXPECT_EQ(mainCounter, kThreads * callsPerThread);
    for (int p = 0; p < kThreads; ++p)
        EXPECT_EQ(workerCounters[p], callsPerThread);
}

TEST(Stress, SubscribersComeAndGoWhileSeveralThreadsPublish)
{
    Homes homes;
    Broadcast<int> hub;
    constexpr int perThread = 5000;
    // Subscribed before any producer starts, so it must see all 4 × 5000 elements.
    auto kept = hub.subscribe(Buffering::unbounded());
    std::vector<QCoro::Task<void>> calls;
    for (int p = 0; p < kThreads; ++p) {
        calls.push_back(callOn(homes.actors[p], [&hub] {
            for (int i = 0; i < perThread; ++i)
                hub.send(i);
        }));
    }
    // Meanwhile the main thread keeps subscribing and leaving.
    for (int i = 0; i < 2000; ++i)
        auto passing = hub.subscribe(Buffering::newest(8));
    std::size_t received = 0;
    syncWait([&]() -> QCoro::Task<void> {
        for (auto &call : calls)
            co_await call;
        // Finishes only after every producer is done; elements sent after the end would be missing
        // from the count.
        hub.finish();
        while (auto element = co_await kept.next())
            ++received;
    }());
    EXPECT_EQ(received, static_cast<std::size_t>(kThreads * perThread));
    // The passing subscriptions have left and the kept one has ended, so the hub must hold none.
    EXPECT_EQ(hub.subscriberCount(), 0u);
}

TEST(Stress, SleepsOnOtherThreadsResumeThereWhenVirtualTimePasses)
{
    Homes homes;
    ManualClock clock;
    std::vector<QCoro::Task<QThread *>> sleepers;
    for (int p = 0; p < kThreads; ++p) {
        sleepers.push_back(callOn(homes.actors[p], [&clock, p]() -> QCoro::Task<QThread *> {
            // The sleeps last 1, 2, 3 and 4 seconds. The thread is read after the wait, so the
            // result tells where the coroutine was resumed.
            co_await clock.sleep(std::chrono::seconds(p + 1));
            co_return QThread::currentThread();
        }));
    }
    // Each sleep is registered once its call has run on its thread.
    while (clock.pendingSleeps() < static_cast<std::size_t>(kThreads))
        QCoreApplication::processEvents();
    // Must come after the loop above: a sleep registered later would count from the advanced time
    // and nothing would wake it. Four seconds cover the longest sleep.
    clock.advance(std::chrono::seconds(kThreads));
    for (int p = 0; p < kThreads; ++p)
        EXPECT_EQ(syncWait(sleepers[p]), &homes.threads[p]);
}

} // namespace
