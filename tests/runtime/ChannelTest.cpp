/*
 * Pins down what a Sender and its Channel promise each other: buffering policies, waking a waiting
 * consumer, errors, cancellation, and how either side learns that the other has gone. Tests
 * without a clock fill the channel first and read it back with syncWait. Those that need a
 * suspended consumer start a coroutine and call ManualClock::advance(0s), which runs the queued
 * resumptions without moving time.
 */
#include "runtime/Broadcast.h"
#include "runtime/Tasks.h"
#include "runtime/Channel.h"
#include "runtime/ManualClock.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace taldo::runtime;

namespace {

// Reads until the end; an error ends the list with -1.
std::vector<int> drain(Channel<int> &channel)
{
    std::vector<int> got;
    for (;;) {
        try {
            auto value = syncWait(channel.next());
            if (!value)
                return got;
            got.push_back(*value);
        } catch (const std::runtime_error &) {
            // The loop goes on after an error, so a second error would add another -1, and the
            // function returns only once the channel reports its end.
            got.push_back(-1);
        }
    }
}

// One row of the policy table. The values sent are 1 up to sends, so received can be worked out by
// counting.
struct PolicyCase {
    const char *name;
    Buffering buffering;
    int sends;
    std::vector<int> received;
    std::uint64_t dropped;
    // One result for each send, in order: the entry at index 0 belongs to the value 1.
    std::vector<SendResult> results;
};

// GoogleTest finds this through the argument's namespace and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const PolicyCase &c, std::ostream *os) { *os << c.name; }

class ChannelPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ChannelPolicy, KeepsWhatItsPolicySaysForASlowConsumer)
{
    const auto &c = GetParam();
    auto [sender, channel] = Channel<int>::make(c.buffering);
    std::vector<SendResult> results;
    for (int i = 1; i <= c.sends; ++i)
        results.push_back(sender.send(i));
    // Nothing has been read so far, which makes the consumer as slow as it can be. Without the
    // finish, drain() would wait for more once the buffer was empty.
    sender.finish();

    EXPECT_EQ(results, c.results);
    EXPECT_EQ(drain(channel), c.received);
    EXPECT_EQ(channel.dropped(), c.dropped);
}

constexpr auto E = SendResult::enqueued;
constexpr auto D = SendResult::droppedOldest;

// With newest(3) and five sends, 1 to 3 are enqueued, 4 pushes out 1 and 5 pushes out 2, which
// leaves {3, 4, 5} with two dropped. newest(0) still holds one element, so 2 replaces 1 instead of
// both being lost.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelPolicy,
    ::testing::Values(PolicyCase{"unbounded_keeps_all_in_order", Buffering::unbounded(), 5, {1, 2, 3, 4, 5}, 0,
                                 {E, E, E, E, E}},
                      PolicyCase{"newest_three_drops_the_oldest", Buffering::newest(3), 5, {3, 4, 5}, 2,
                                 {E, E, E, D, D}},
                      PolicyCase{"newest_only_keeps_the_last", Buffering::newestOnly(), 3, {3}, 2, {E, D, D}},
                      PolicyCase{"newest_n_under_its_limit_drops_nothing", Buffering::newest(4096), 3, {1, 2, 3},
                                 0, {E, E, E}},
                      PolicyCase{"newest_zero_counts_as_one", Buffering::newest(0), 2, {2}, 1, {E, D}},
                      PolicyCase{"nothing_sent_ends_at_once", Buffering::unbounded(), 0, {}, 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Channel, AWaitingConsumerGetsEachElementAsItIsSent)
{
    ManualClock clock;
    auto [sender, channel] = Channel<int>::make();
    std::vector<int> got;
    // The coroutine reaches its captures through this closure, so the closure has to stay in a
    // named variable for as long as the task runs.
    auto consumer = [&]() -> QCoro::Task<void> {
        while (auto value = co_await channel.next())
            got.push_back(*value);
        // A 0 marks the end of the stream; it is not among the values sent.
        got.push_back(0);
    };
    // A QCoro task starts running when it is called, so the consumer is already suspended in
    // next() before the first send.
    auto task = consumer();
    EXPECT_TRUE(got.empty());

    sender.send(7);
    EXPECT_TRUE(got.empty()); // delivered through the consumer's event loop, never inside send()
    clock.advance(0s);
    EXPECT_EQ(got, std::vector<int>{7});

    // Two elements and the end are queued before the consumer runs again; a single turn must
    // deliver all three in order.
    sender.send(8);
    sender.send(9);
    sender.finish();
    clock.advance(0s);
    EXPECT_EQ(got, (std::vector<int>{7, 8, 9, 0}));
    EXPECT_TRUE(task.isReady());
}

TEST(Channel, AnErrorComesAfterTheBufferedElementsAndOnlyOnce)
{
    auto [sender, channel] = Channel<int>::make();
    sender.send(1);
    sender.finish(std::make_exception_ptr(std::runtime_error("radio off")));
    // The channel ended with the error above, so neither this element nor the second finish
    // reaches the reader.
    sender.send(2);
    sender.finish();
    EXPECT_EQ(drain(channel), (std::vector<int>{1, -1}));
}

TEST(Channel, EndsWhenTheLastSenderGoes)
{
    auto [sender, channel] = Channel<int>::make();
    {
        auto copy = sender;
        copy.send(1);
        // Dropping the original must not end the channel while the copy lives; the 2 sent
        // afterwards still arrives. The end comes when copy leaves its scope.
        sender = Sender<int>();
        copy.send(2);
    }
    EXPECT_EQ(drain(channel), (std::vector<int>{1, 2}));
}

TEST(Channel, TheProducerSeesTheConsumerGoOnce)
{
    auto [sender, channel] = Channel<int>::make();
    int terminations = 0;
    sender.onTermination([&] { ++terminations; });
    sender.send(1);
    EXPECT_FALSE(sender.isTerminated());

    { auto gone = std::move(channel); }

    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(sender.isTerminated());
    EXPECT_EQ(sender.send(2), SendResult::terminated);
    // The consumer has already gone, so finishing now must not run the callback a second time.
    sender.finish();
    EXPECT_EQ(terminations, 1);
    int late = 0;
    // A callback registered after termination runs during registration, so a producer that
    // registers late still hears of it.
    sender.onTermination([&] { ++late; });
    EXPECT_EQ(late, 1);
}

TEST(Channel, FinishingAlsoRunsTheTerminationCallback)
{
    auto [sender, channel] = Channel<int>::make();
    int terminations = 0;
    sender.onTermination([&] { ++terminations; });
    sender.finish();
    sender.finish();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(drain(channel), std::vector<int>{});
}

TEST(Channel, ACancelledReceiveEndsWithTheCancellationErrorAndLeavesTheChannelUsable)
{
    ManualClock clock;
    auto [sender, channel] = Channel<int>::make();
    std::stop_source source;
    std::vector<std::string> trace;
    auto consumer = [&]() -> QCoro::Task<void> {
        try {
            // Only this receive carries the stop token. The one after the catch block has none and
            // waits on the same channel.
            co_await channel.next(source.get_token());
            trace.push_back("value");
        } catch (const CancelledError &) {
            trace.push_back("cancelled");
        }
        auto value = co_await channel.next();
        trace.push_back("then " + std::to_string(*value));
    };
    auto task = consumer();
    // The stop request queues the consumer's resumption, and the advance after it lets that run
    // before the trace is checked.
    source.request_stop();
    clock.advance(0s);
    EXPECT_EQ(trace, std::vector<std::string>{"cancelled"});

    sender.send(5);
    clock.advance(0s);
    EXPECT_EQ(trace, (std::vector<std::string>{"cancelled", "then 5"}));
}

TEST(Channel, AReceiveAfterTheStopRequestFailsEvenWithElementsBuffered)
{
    auto [sender, channel] = Channel<int>::make();
    sender.send(1);
    std::stop_source source;
    source.request_stop();
    // The stop request is looked at before the buffer, and the failed receive takes nothing: the 1
    // is still there for the next call.
    EXPECT_THROW(syncWait(channel.next(source.get_token())), CancelledError);
    EXPECT_EQ(*syncWait(channel.next()), 1);
}

TEST(Channel, ASenderOfNoChannelBehavesAsEnded)
{
    // A default-constructed Sender has no channel. Its calls answer as they would after
    // termination, including the callback that runs at once.
    Sender<int> none;
    EXPECT_EQ(none.send(1), SendResult::terminated);
    EXPECT_TRUE(none.isTerminated());
    bool called = false;
    none.onTermination([&] { called = true; });
    EXPECT_TRUE(called);
    none.finish();
}

} // namespace
