/*
 * Checks withTimeout on a clock that moves only when a test advances it. A typical test builds an
 * Operation of a chosen length, starts it through run, advances the clock and reads what run wrote
 * into the Outcome. The clock, the operation and the outcome are passed by reference, so they must
 * outlive the task.
 */
#include "runtime/ManualClock.h"
#include "runtime/Timeout.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace taldo::runtime;

namespace {

// An operation that takes `takes` and honours its stop token; after a stop it
// still needs `cleanup` (not cancellable) before it ends.
struct Operation {
    ManualClock &clock;
    Duration takes;
    Duration cleanup = 0s;
    bool sawStop = false;
    MonotonicTime endedAt{};

    QCoro::Task<int> operator()(std::stop_token stop)
    {
        try {
            co_await clock.sleep(takes, stop);
        } catch (const CancelledError &) {
            // Only noted here, because C++ does not allow co_await inside a catch block; the
            // cleanup sleep has to follow it.
            sawStop = true;
        }
        if (sawStop)
            co_await clock.sleep(cleanup);
        endedAt = clock.now();
        if (sawStop)
            throw CancelledError();
        co_return 7;
    }
};

struct Outcome {
    std::optional<int> value;
    std::string error;
    MonotonicTime at{};
};

QCoro::Task<void> run(ManualClock &clock, Duration limit, Operation &op, Outcome &out, std::stop_token stop = {})
{
    try {
        out.value = co_await withTimeout(
            clock, limit, [&op](std::stop_token s) { return op(std::move(s)); }, stop);
    } catch (const TimeoutError &) {
        out.error = "timeout";
    } catch (const CancelledError &) {
        out.error = "cancelled";
    } catch (const std::exception &e) {
        // Comes last so that a timeout and a cancellation keep their own words.
        out.error = e.what();
    }
    // Reached on each path above, so it records when withTimeout gave control back, even after an
    // error.
    out.at = clock.now();
}

TEST(WithTimeout, AnOperationThatEndsInTimeGivesItsValueAndStopsTheTimer)
{
    ManualClock clock;
    Operation op{clock, 1s};
    Outcome out;
    auto task = run(clock, 10s, op, out);

    clock.advance(1s);

    EXPECT_EQ(out.value, 7);
    EXPECT_EQ(out.at, MonotonicTime(1s));
    // The timer had nine seconds left; no pending sleep means it was cancelled too.
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

TEST(WithTimeout, AnOperationThatRunsTooLongIsStoppedAndTheCallerGetsTheTimeOut)
{
    ManualClock clock;
    Operation op{clock, 20s};
    Outcome out;
    auto task = run(clock, 10s, op, out);

    clock.advance(9999ms);
    EXPECT_FALSE(task.isReady());
    clock.advance(1ms);

    EXPECT_TRUE(op.sawStop);
    EXPECT_EQ(out.error, "timeout");
    EXPECT_EQ(out.at, MonotonicTime(10s));
}

TEST(WithTimeout, ReturnsOnlyOnceTheStoppedOperationHasEnded)
{
    ManualClock clock;
    Operation op{clock, 20s, 2s};
    Outcome out;
    auto task = run(clock, 10s, op, out);

    // One jump over two events: the limit strikes at 10 s and the 2 s cleanup must count from
    // there, ending at 12 s. Counted from the end of the jump it would last until 13 s.
    clock.advance(11s);
    EXPECT_FALSE(task.isReady());
    clock.advance(1s);

    EXPECT_EQ(out.error, "timeout");
    EXPECT_EQ(op.endedAt, MonotonicTime(12s));
    EXPECT_EQ(out.at, MonotonicTime(12s));
}

TEST(WithTimeout, PassesTheOperationsOwnErrorThrough)
{
    ManualClock clock;
    auto failing = [&clock](std::stop_token stop) -> QCoro::Task<int> {
        co_await clock.sleep(1s, stop);
        throw std::runtime_error("no hay servicio");
    };
    std::string error;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            co_await withTimeout(clock, 5s, failing);
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
    }();
    clock.advance(1s);
    EXPECT_EQ(error, "no hay servicio");
}

TEST(WithTimeout, ACancelledCallerStopsTheOperationAndGetsTheCancellationError)
{
    ManualClock clock;
    Operation op{clock, 20s};
    Outcome out;
    std::stop_source source;
    auto task = run(clock, 10s, op, out, source.get_token());

    clock.advance(3s);
    source.request_stop();
    // Time stays at 3 s, so neither the limit nor the operation's own end can explain the result.
    clock.advance(0s);

    EXPECT_TRUE(op.sawStop);
    EXPECT_EQ(out.error, "cancelled");
    EXPECT_EQ(out.at, MonotonicTime(3s));
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

TEST(WithTimeout, AnOperationThatEndsAtOnceWinsEvenAgainstAZeroLimit)
{
    ManualClock clock;
    // Never suspends, so its value is ready before a limit of zero can matter.
    auto immediate = [](std::stop_token) -> QCoro::Task<int> { co_return 3; };
    EXPECT_EQ(syncWait(withTimeout(clock, 0s, immediate)), 3);

    Operation op{clock, 1s};
    // Nobody advances the clock here: a zero limit has to expire by itself, while the one-second
    // operation cannot finish.
    EXPECT_THROW(syncWait(withTimeout(clock, 0s, [&op](std::stop_token s) { return op(std::move(s)); })),
                 TimeoutError);
    EXPECT_TRUE(op.sawStop);
}

} // namespace
