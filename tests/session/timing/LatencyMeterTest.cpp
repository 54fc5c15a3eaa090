/*
 * Checks the per-stage latency figures: percentiles over a bounded window of recent values, next
 * to a maximum and a count that cover everything recorded. A stage appears in the results only
 * once it has been given something. Counts can also be added without any latency value, and
 * several threads may write while others read.
 */
#include "session/LatencyMeter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace taldo::session {
namespace {

using namespace std::chrono_literals;
using Stage = LatencyMeter::Stage;

// Goes through floating-point milliseconds so that fractions such as 7.5 can be written; the cast
// cuts off anything finer than the clock's unit.
runtime::Duration ms(double v) { return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double, std::milli>(v)); }

TEST(LatencyMeter, StagesNeverRecordedAreAbsent)
{
    LatencyMeter meter;
    meter.record(Stage::tickJitter, 3ms);
    EXPECT_EQ(meter.stats(Stage::uiToState), std::nullopt);
    EXPECT_EQ(meter.retained(Stage::uiToState), 0u);
    const auto all = meter.snapshot();
    ASSERT_EQ(all.size(), 1u);
    // The fields are p50, p95, p99, maximum and count, so a single value fills the first four
    // alike.
    EXPECT_EQ(all.at(Stage::tickJitter), (LatencyStats{3, 3, 3, 3, 1}));
    EXPECT_EQ(core::toString(Stage::telemetryToSnapshot), "telemetryToSnapshot");
}

TEST(LatencyMeter, NearestRankPercentiles)
{
    struct Case {
        std::vector<double> values;
        LatencyStats expected;
    };
    // Filled from 100 down to 1, so the percentiles come out right only if the values are sorted
    // first.
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i)
        hundred.push_back(i);
    // Nearest rank picks a recorded value and does not interpolate. With 10 and 20, p50 takes rank
    // 1, which is 10, while p95 has rank 1.9, rounded up to 2, which is 20.
    const std::vector<Case> cases{
        {hundred, {50, 95, 99, 100, 100}},
        {{7.5}, {7.5, 7.5, 7.5, 7.5, 1}},
        {{20, 10}, {10, 20, 20, 20, 2}},
        {{-4, -2}, {-4, -2, -2, 0, 2}}, // max never below 0
    };
    for (const auto &c : cases) {
        LatencyMeter meter;
        for (double v : c.values)
            meter.record(Stage::actionToOS, ms(v));
        EXPECT_EQ(meter.stats(Stage::actionToOS), c.expected) << c.values.size() << " values";
    }
}

TEST(LatencyMeter, KeepsTheNewestWindowButCountsAndMaxesEverything)
{
    LatencyMeter meter;
    // Recorded first so that it is the oldest value and is pushed out by the 4999 that follow,
    // which run from 0 to 9.
    meter.record(Stage::uiToState, 9000ms);
    for (int i = 1; i < 5000; ++i)
        meter.record(Stage::uiToState, ms(i % 10));
    EXPECT_EQ(meter.retained(Stage::uiToState), LatencyMeter::window);
    const auto stats = *meter.stats(Stage::uiToState);
    EXPECT_EQ(stats.count, 5000);
    EXPECT_EQ(stats.max, 9000);
    EXPECT_EQ(stats.p99, 9); // the 9 s value has left the window
}

TEST(LatencyMeter, CountsWithoutValues)
{
    LatencyMeter meter;
    meter.add(Stage::droppedSamples, 3);
    meter.add(Stage::droppedSamples, 4);
    // The two additions sum to 7, while the latency fields stay at zero because no value was kept.
    EXPECT_EQ(meter.stats(Stage::droppedSamples), (LatencyStats{0, 0, 0, 0, 7}));
    EXPECT_EQ(meter.retained(Stage::droppedSamples), 0u);
}

TEST(LatencyMeter, WritersOnSeveralThreads)
{
    LatencyMeter meter;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&meter] {
            for (int i = 0; i < 2000; ++i) {
                meter.record(Stage::snapshotToFrame, 1ms);
                // Each thread also reads 20 times among its writes, so readers and writers
                // overlap.
                if (i % 100 == 0)
                    meter.snapshot();
            }
        });
    for (auto &w : writers)
        w.join();
    // Read after the joins: 4 threads with 2000 records each must give exactly 8000, so a lost
    // update would show.
    EXPECT_EQ(meter.stats(Stage::snapshotToFrame)->count, 8000);
}

} // namespace
} // namespace taldo::session
