// The device drivers: one Indoor Bike Data packet through the trainer's
// loop, a learner verdict over a full window, and commands through the
// control-point queue against a trainer that answers at once.

#include "ble/ControlPointQueue.h"
#include "ble/drivers/TrainerDriver.h"
#include "ble/sim/SimulatedTrainer.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/UndeclaredCadence.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace taldo;
using namespace taldo::ble;
using namespace std::chrono_literals;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

namespace {

// Three benchmarks measure the driver layer against simulated devices or hand-made packets, with a
// manual clock so that no real time is waited for. The packet benchmark drives a whole trainer
// driver through the event loop, the learner benchmark calls its class directly, and the command
// benchmark sends one command after another through the queue. Those with a trainer take it from
// makeTrainer already connected. They detach what they attached and run the loop once more before
// the clock goes out of scope.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_DriversBench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Waits for the connection, so callers can attach or discover at once. The machine features name
// power and no cadence.
std::shared_ptr<SimulatedTrainer> makeTrainer(runtime::Clock &clock)
{
    auto trainer = std::make_shared<SimulatedTrainer>(clock, "Trainer",
                                                      core::blecodec::MachineFeature{{"power"}, {"power"}},
                                                      core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
    runtime::syncWait(trainer->connect({}));
    return trainer;
}

// A packet without a declared cadence: the route stays open, so the
// learner and the watch see every packet.
void BM_BikeDataPacketThroughTheLoop(benchmark::State &state)
{
    ensureApplication();
    runtime::ManualClock clock;
    auto hub = std::make_shared<EventHub>();
    // Nothing reads these channels, so the measurement covers publishing to three subscribers but
    // not receiving.
    std::vector<runtime::Channel<DeviceEvent>> subscribers;
    for (int i = 0; i < 3; ++i)
        subscribers.push_back(hub->subscribe(4096));
    auto trainer = makeTrainer(clock);
    {
        // The inner block ends the driver's life before the channels and the trainer are given up.
        // The clock moves 1 s per 200 packets, so the hour set here passes only after 720,000
        // packets.
        TrainerDriver driver(SensorSlot::trainer, EventSink{hub, nullptr, nullptr}, clock, 2s, 3s,
                             CadenceProbeTiming{.need = std::chrono::hours(1)});
        runtime::syncWait(driver.attach(trainer, {}));
        std::int64_t n = 0;
        for (auto _ : state) {
            // The missing second value is the cadence. Power runs from 180 to 219 and speed from
            // 30 to 33 in half steps, so neighbouring packets differ.
            trainer->emitReading(180 + n % 40, std::nullopt, 30 + (n % 7) * 0.5, 140);
            // One turn of the loop per packet, so that packets are handled singly and do not pile
            // up.
            runtime::runPending();
            ++n;
            if (n % 200 == 0)
                clock.advance(1s);
        }
        state.SetItemsProcessed(n);
        // The loop runs once more after detaching, while the driver still exists, so tasks that
        // are ending can finish before it is destroyed.
        driver.detach();
        runtime::runPending();
    }
    subscribers.clear();
    trainer.reset();
    runtime::runPending();
}
BENCHMARK(BM_BikeDataPacketThroughTheLoop);

void BM_LearnerVerdictOverAFullWindow(benchmark::State &state)
{
    core::blecodec::UndeclaredCadence learner(20s, 60s, 2s, 5s);
    // 60 s at 4 packets a second: 200 W, a cadence word after the declared
    // speed and power, the speed following the cadence.
    for (int i = 0; i < 240; ++i) {
        // The cadence swings between 70 and 100 with a period of about 31 packets, close to 8 s. A
        // constant would give the learner nothing to follow.
        const double rpm = 85 + 15 * std::sin(i * 0.2);
        const auto word = static_cast<std::uint16_t>(std::lround(rpm));
        // Speed travels in hundredths of a km/h: 85 rpm gives 29.75 km/h, sent as 2975, that is
        // the bytes 9F 0B.
        const auto speed = static_cast<std::uint16_t>(std::lround(rpm * 0.35 * 100));
        // The flags 0x0040 announce power, and their clear lowest bit means that speed is present.
        // Nothing announces the last two bytes, which carry the cadence. 0xC8 is the 200 W passed
        // to push.
        const std::vector<std::uint8_t> packet{0x40,
                                               0x00,
                                               static_cast<std::uint8_t>(speed),
                                               static_cast<std::uint8_t>(speed >> 8),
                                               0xC8,
                                               0x00,
                                               static_cast<std::uint8_t>(word),
                                               static_cast<std::uint8_t>(word >> 8)};
        // The times run from 0 to 59.75 s, so the first packet is still less than 60 s old when
        // the last one arrives.
        learner.push(packet, 200, rpm * 0.35, std::chrono::milliseconds(250 * i));
    }
    // Nothing is pushed in the loop, so each verdict works on the same 240 packets.
    for (auto _ : state)
        benchmark::DoNotOptimize(learner.verdict(50.0 / 14));
}
BENCHMARK(BM_LearnerVerdictOverAFullWindow);

void BM_CommandThroughTheQueue(benchmark::State &state)
{
    ensureApplication();
    runtime::ManualClock clock;
    auto trainer = makeTrainer(clock);
    // Services and then characteristics are looked up on the connected trainer before the queue
    // attaches to it.
    runtime::syncWait(trainer->discoverServices({}, {}));
    runtime::syncWait(trainer->characteristics(BLEService::ftms(), {}));
    std::int64_t reported = 0;
    auto queue = std::make_shared<ControlPointQueue>(
        trainer, clock, 2s, std::make_shared<GattGate>(clock),
        [&reported](const core::blecodec::FTMSCommand &, core::blecodec::ControlResult, runtime::Duration) {
            ++reported;
        });
    runtime::syncWait(queue->attach({}));
    std::int64_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // Targets climb from 100 to 399 and start over. Because n carries on between
            // iterations, two commands in a row never ask for the same power.
            const auto command = core::blecodec::FTMSCommand::setTargetPower(100 + (n + i) % 300);
            // Each command is awaited before the next is sent, so the queue never has two of them
            // waiting.
            if (runtime::syncWait(queue->command(command)) != core::blecodec::ControlResult::success)
                state.SkipWithError("a command failed");
            // The trainer remembers every command; keep its list short.
            if (i % 1000 == 0)
                trainer->takeReceivedCommands();
        }
        n += 10000;
    }
    state.SetItemsProcessed(n);
    // A rate turned upside down is time per command: 10,000 commands in 20 ms show as 2
    // microseconds. The iteration time itself covers all 10,000.
    state.counters["per command"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The queue lets go of the trainer first, then both are dropped, and the last turn of the loop
    // clears what they left while the clock is still there.
    queue->detach();
    queue.reset();
    trainer.reset();
    runtime::runPending();
}
BENCHMARK(BM_CommandThroughTheQueue)->Unit(benchmark::kMillisecond);

} // namespace
