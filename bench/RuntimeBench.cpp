// Throughput of the runtime's channel and the round trip of a cross-thread call.

#include "runtime/Channel.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace taldo::runtime;

namespace {

// Times handing values through a channel, on one thread and between two, then a call to another
// thread and back, and a sleep on a manual clock. Each benchmark first makes sure of one
// application object, built on the first call and kept until exit; its argc and argv are static
// because Qt refers to them for as long as the object lives. Coroutines run under syncWait, so an
// iteration ends only when its work is done.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_RuntimeBench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// The actor gets its thread before that thread starts. On the way out its deletion is posted
// first, then the thread is stopped and joined, as a QThread must not be destroyed while running.
struct Worker {
    QThread thread;
    QObject *actor = new QObject;
    Worker()
    {
        actor->moveToThread(&thread);
        thread.start();
    }
    ~Worker()
    {
        actor->deleteLater();
        thread.quit();
        thread.wait();
    }
};

// One thread sends a batch and then receives it: the cost of the buffer alone.
void BM_ChannelSameThread(benchmark::State &state)
{
    ensureApplication();
    const auto batch = static_cast<int>(state.range(0));
    auto [sender, channel] = Channel<int>::make(Buffering::unbounded());
    for (auto _ : state) {
        syncWait([&]() -> QCoro::Task<void> {
            for (int i = 0; i < batch; ++i)
                sender.send(i);
            // Counts the elements instead of waiting for an end, since the sender stays open from
            // one iteration to the next.
            for (int i = 0; i < batch; ++i)
                benchmark::DoNotOptimize(co_await channel.next());
        }());
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ChannelSameThread)->Arg(1024);

// A producer thread sends while the main thread's coroutine receives.
void BM_ChannelAcrossThreads(benchmark::State &state)
{
    ensureApplication();
    const auto batch = static_cast<int>(state.range(0));
    const Buffering buffering = state.range(1) ? Buffering::newest(static_cast<std::size_t>(state.range(1)))
                                               : Buffering::unbounded();
    Worker worker;
    std::int64_t received = 0;
    for (auto _ : state) {
        // Made anew each time, because the producer gives up its sender after one batch.
        auto [sender, channel] = Channel<int>::make(buffering);
        auto produce = callOn(worker.actor, [sender = std::move(sender), batch]() mutable {
            for (int i = 0; i < batch; ++i)
                sender.send(i);
            // Lets the sender go now, not when the closure dies: the receiving loop stops only
            // when next() gives nothing.
            sender = Sender<int>();
        });
        received += syncWait([&]() -> QCoro::Task<std::int64_t> {
            std::int64_t n = 0;
            while (auto element = co_await channel.next())
                ++n;
            co_await produce;
            co_return n;
        }());
    }
    state.SetItemsProcessed(received);
    // Share of sent elements that arrived: 1024 received of 4096 sent gives 0.25.
    state.counters["delivered"] =
        benchmark::Counter(static_cast<double>(received) / static_cast<double>(state.iterations() * batch));
}
BENCHMARK(BM_ChannelAcrossThreads)->Args({4096, 0})->Args({4096, 256})->UseRealTime();

// Main thread -> actor thread -> main thread, one call at a time.
void BM_CrossThreadCallRoundTrip(benchmark::State &state)
{
    ensureApplication();
    Worker worker;
    const int calls = 256;
    for (auto _ : state) {
        syncWait([&]() -> QCoro::Task<void> {
            for (int i = 0; i < calls; ++i)
                benchmark::DoNotOptimize(co_await callOn(worker.actor, [i] { return i + 1; }));
        }());
    }
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_CrossThreadCallRoundTrip)->UseRealTime();

// A sleep made and resumed in virtual time.
void BM_ManualClockSleep(benchmark::State &state)
{
    ensureApplication();
    ManualClock clock;
    for (auto _ : state) {
        // Made before the advance, so its end is exactly where the clock arrives.
        auto task = clock.sleep(std::chrono::milliseconds(1));
        clock.advance(std::chrono::milliseconds(1));
        benchmark::DoNotOptimize(task.isReady());
    }
}
BENCHMARK(BM_ManualClockSleep);

} // namespace
