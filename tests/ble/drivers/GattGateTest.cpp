#include "ble/GattGate.h"

#include "DriverFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using drivertest::launch;

struct GattGateTest : drivertest::DriverFixture {
    GattGate gate{clock};

    // A task that takes the gate, notes it, and holds it until released by the test.
    QCoro::Task<int> take(std::vector<std::string> &log, std::string name)
    {
        co_await gate.acquire();
        log.push_back(name);
        co_return 0;
    }
    // An operation that sleeps `d` and then gives `value`, or fails with a missing service.
    QCoro::Task<int> after(runtime::Duration d, int value, bool fail = false)
    {
        co_await clock.sleep(d);
        if (fail)
            throw BLEError::missingService(BLEService::ftms());
        co_return value;
    }
};

TEST_F(GattGateTest, ServesWaitersFirstComeFirstServed)
{
    std::vector<std::string> log;
    auto a = launch(take(log, "A"));
    auto b = launch(take(log, "B"));
    auto c = launch(take(log, "C"));
    EXPECT_TRUE(a.done());
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    EXPECT_EQ(gate.waiting(), 2u);
    gate.release();
    EXPECT_TRUE(b.done());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
    // A newcomer after a release queues behind the waiter it woke.
    auto d = launch(take(log, "D"));
    gate.release();
    EXPECT_TRUE(c.done());
    gate.release();
    EXPECT_TRUE(d.done());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(gate.busy());
    gate.release();
    EXPECT_FALSE(gate.busy());
    gate.release();
    EXPECT_FALSE(gate.busy());
}

TEST_F(GattGateTest, RunGivesTheOperationsOutcomeOrATimeout)
{
    auto quick = launch(gate.run([this] { return after(1s, 7); }, 4s));
    auto failing = launch(gate.run([this] { return after(2s, 0, true); }, 4s));
    auto slow = launch(gate.run([this] { return after(10s, 9); }, 4s));
    clock.advance(1s);
    EXPECT_EQ(quick.value(), 7);
    clock.advance(1s);
    ASSERT_TRUE(failing.done());
    EXPECT_EQ(drivertest::bleErrorIn(failing.error()), BLEError::missingService(BLEService::ftms()));
    clock.advance(1999ms);
    EXPECT_FALSE(slow.done());
    clock.advance(1ms);
    ASSERT_TRUE(slow.done());
    EXPECT_EQ(drivertest::bleErrorIn(slow.error()), BLEError::timeout());
    // The operation runs on to its end; its value goes nowhere.
    clock.advance(6s);
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

TEST_F(GattGateTest, AFinishAtTheTimeOutGivesOneOutcome)
{
    auto raced = launch(gate.run([this] { return after(4s, 5); }, 4s));
    clock.advance(4s);
    ASSERT_TRUE(raced.done());
    if (raced.error())
        EXPECT_EQ(drivertest::bleErrorIn(raced.error()), BLEError::timeout());
    else
        EXPECT_EQ(raced.value(), 5);
    clock.advance(1s);
}

} // namespace
} // namespace taldo::ble
