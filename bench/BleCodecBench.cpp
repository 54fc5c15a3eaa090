// Per-notification cost of the codecs and of the undeclared-cadence learner.

#include "core/blecodec/CyclingPower.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/HeartRate.h"
#include "core/blecodec/UndeclaredCadence.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace taldo::core::blecodec;
using namespace std::chrono_literals;

namespace {

// Speed, cadence, power and heart rate, plus one undeclared word.
const std::vector<std::uint8_t> kIndoorBike{0x44, 0x02, 0x10, 0x27, 0x5A, 0x00, 0xC8, 0x00, 0x8C, 0x00, 0xB4, 0x00};

void BM_IndoorBikeData(benchmark::State &state)
{
    // The result goes through DoNotOptimize, since otherwise the compiler could remove a parse
    // whose value nobody uses.
    for (auto _ : state)
        benchmark::DoNotOptimize(FTMS::parseIndoorBikeData(kIndoorBike));
}
BENCHMARK(BM_IndoorBikeData);

void BM_CyclingPower(benchmark::State &state)
{
    // Built before the loop, so the vector's allocation is not part of the parse time.
    const std::vector<std::uint8_t> bytes{0x21, 0x00, 0xC8, 0x00, 0x32, 0x0A, 0x00, 0x00, 0x04};
    for (auto _ : state)
        benchmark::DoNotOptimize(CyclingPower::parseMeasurement(bytes));
}
BENCHMARK(BM_CyclingPower);

void BM_HeartRateWithRR(benchmark::State &state)
{
    const std::vector<std::uint8_t> bytes{0x10, 0x48, 0x00, 0x04, 0x10, 0x04};
    for (auto _ : state)
        benchmark::DoNotOptimize(HeartRate::parse(bytes));
}
BENCHMARK(BM_HeartRateWithRR);

void BM_EncodeSimulation(benchmark::State &state)
{
    // The command is made once; the loop times its encoding alone.
    const auto command = FTMSCommand::setSimulation({0, -1.5, 0.004, 0.51});
    for (auto _ : state)
        benchmark::DoNotOptimize(FTMS::encode(command));
}
BENCHMARK(BM_EncodeSimulation);

// A learner with a full 60 s window of packets that carry four candidate words.
UndeclaredCadence fullLearner(int packets)
{
    UndeclaredCadence learner(20s, 60s, 2s, 5s);
    for (int i = 0; i < packets; ++i) {
        // Swings between 22 and 38, so the speed and the word derived from it vary from packet to
        // packet.
        const double speed = 30 + 8 * std::sin(i * 0.3);
        // Speed in hundredths, sent low byte first: 30 becomes 3000, or 0x0BB8, and goes out as
        // 0xB8, 0x0B.
        const auto raw = static_cast<std::uint16_t>(speed * 100);
        // Proportional to speed: 30 gives 69. The highest value, 38 × 2.3 = 87, fits one byte,
        // which is why the upper byte can be a constant 0.
        const auto cadence = static_cast<std::uint16_t>(speed * 2.3);
        const std::vector<std::uint8_t> bytes{0x40, 0x00, static_cast<std::uint8_t>(raw & 0xFF),
                                              static_cast<std::uint8_t>(raw >> 8), 0xC8, 0x00,
                                              static_cast<std::uint8_t>(cadence), 0x00, 0x10, 0x00,
                                              static_cast<std::uint8_t>(i), 0x00, 0xC8, 0x00};
        // Packets are 250 ms apart, so 240 of them span the 60 s window, the last one at 59,750
        // ms.
        learner.push(bytes, 200, speed, std::chrono::milliseconds(250 * i));
    }
    return learner;
}

void BM_LearnerPush(benchmark::State &state)
{
    auto learner = fullLearner(240);
    const std::vector<std::uint8_t> bytes{0x40, 0x00, 0xB8, 0x0B, 0xC8, 0x00, 0x45, 0x00, 0x10, 0x00, 0x01, 0x00, 0xC8, 0x00};
    // Carries on from the learner's last packet: 240 × 250 ms = 60,000 ms is the next time due.
    // Time must keep rising so that old packets leave the window and its size stays steady while
    // the loop runs.
    std::int64_t i = 240;
    for (auto _ : state)
        learner.push(bytes, 200, 30, std::chrono::milliseconds(250 * i++));
}
BENCHMARK(BM_LearnerPush);

void BM_LearnerVerdict(benchmark::State &state)
{
    const auto learner = fullLearner(240);
    // The learner is const, so every call judges the same 240 packets. The literals are floating
    // point: 50.0 / 14.0 is about 3.57, where whole numbers would give 3.
    for (auto _ : state)
        benchmark::DoNotOptimize(learner.verdict(50.0 / 14.0));
}
BENCHMARK(BM_LearnerVerdict);

} // namespace
