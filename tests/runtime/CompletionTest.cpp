/*
 * Checks Completion, a result that is set once and handed to whoever waits, before or after it
 * arrives. The first complete() or fail() decides the outcome. Waiters started earlier are resumed
 * through the event loop, which advance(0s) runs, while syncWait covers a result that is already
 * there.
 */
#include "runtime/Completion.h"
#include "runtime/Tasks.h"
#include "runtime/ManualClock.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace taldo::runtime;

namespace {

TEST(Completion, DeliversOneValueToEveryWaiterAndKeepsTheFirst)
{
    ManualClock clock;
    Completion<std::string> done;
    std::vector<std::string> got;
    auto waiter = [&]() -> QCoro::Task<void> { got.push_back(co_await done.wait()); };
    auto a = waiter();
    auto b = waiter();

    EXPECT_TRUE(done.complete("first"));
    // Both later attempts return false and leave "first" in place, whether they bring a value or
    // an error.
    EXPECT_FALSE(done.complete("second"));
    EXPECT_FALSE(done.fail(std::make_exception_ptr(std::runtime_error("late"))));
    clock.advance(0s);

    EXPECT_EQ(got, (std::vector<std::string>{"first", "first"}));
    EXPECT_EQ(syncWait(done.wait()), "first"); // a late waiter gets it at once
}

TEST(Completion, DeliversAnErrorToEveryWaiter)
{
    Completion<void> done;
    done.fail(std::make_exception_ptr(std::runtime_error("storage")));
    EXPECT_TRUE(done.isDone());
    EXPECT_THROW(syncWait(done.wait()), std::runtime_error);
    // The second wait shows that the error is kept and thrown again, not used up by the first.
    EXPECT_THROW(syncWait(done.wait()), std::runtime_error);
}

TEST(Completion, ACancelledWaiterLeavesTheOthersWaiting)
{
    ManualClock clock;
    Completion<int> done;
    std::stop_source source;
    std::vector<std::string> trace;
    auto waiter = [&](std::string name, std::stop_token stop) -> QCoro::Task<void> {
        try {
            int v = co_await done.wait(stop);
            trace.push_back(name + " " + std::to_string(v));
        } catch (const CancelledError &) {
            trace.push_back(name + " cancelled");
        }
    };
    auto a = waiter("a", source.get_token());
    // An empty stop token can never be stopped, so the request below touches waiter a alone.
    auto b = waiter("b", {});
    source.request_stop();
    clock.advance(0s);
    done.complete(3);
    clock.advance(0s);
    EXPECT_EQ(trace, (std::vector<std::string>{"a cancelled", "b 3"}));
}

TEST(Completion, TakeMovesAValueThatCannotBeCopied)
{
    Completion<std::unique_ptr<int>> done;
    done.complete(std::make_unique<int>(4));
    // A unique_ptr cannot be copied out to several waiters, so take() moves the value out of the
    // completion.
    auto value = syncWait(done.take());
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 4);
}

} // namespace
