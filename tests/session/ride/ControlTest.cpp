/*
 * Exercises which trainer commands a running session emits as its set-point changes, and which of
 * them reach a simulated trainer. Rides opened with managed() hear the device manager's own
 * events, so an assigned simulated trainer answers them. Rides opened from plain text hear just
 * the events the test sends, so their commands go unanswered. Expectations compare commands(),
 * read back from the journal, with received(), what the trainer took. Time stands still unless a
 * test moves it: tick() advances and runs a session tick, while clock->advance() with settle()
 * advances without one.
 */
#include "RideFixture.h"

#include "ble/sim/SimulatedTrainer.h"
#include "session/CommandQueue.h"

namespace taldo::session::testing {
namespace {

TEST(SessionControl, AnUnchangedDecisionIsSentOnce)
{
    RideFixture f;
    auto trainer = f.addTrainer();
    f.assign(trainer, SensorSlot::trainer);
    f.open(f.managed(programOf("1' 250w")));
    f.core->start(f.now());
    f.ticks(10);
    EXPECT_EQ(f.commands(), std::vector<std::string>{"setPower(250)"});
    EXPECT_EQ(f.received(*trainer), std::vector<std::string>{"setPower(250)"});
    EXPECT_EQ(f.snapshot().effectiveControl, "ERG 250 W");
    EXPECT_FALSE(f.snapshot().controlMismatch);
    // The single latency sample matches the single command: ten ticks with the same decision add
    // none.
    EXPECT_EQ(f.core->meter()->stats(LatencyMeter::Stage::actionToOS)->count, 1);
}

TEST(SessionControl, WithoutATrainerACommandIsRetriedOnceThenFilteredUntilForced)
{
    RideFixture f;
    // The short first step lets the same test see both cases: start and two ticks stay inside its
    // 3 s, and the next two ticks cross into the 100 W step.
    f.open("3s 200w\n1' 100w");
    f.core->start(f.now());
    f.ticks(2);
    // Unanswered once, sent again at the next tick, unanswered again: no more.
    EXPECT_EQ(f.commands(), (std::vector<std::string>{"setPower(200)", "setPower(200)"}));
    EXPECT_TRUE(f.snapshot().controlMismatch);
    EXPECT_EQ(f.snapshot().effectiveControl, std::nullopt);
    f.ticks(2); // the step changes: forced, then the ERG transition towards 100 W
    // The third 200 is the forced resend at the step change. 167 is a third of the way down to 100
    // W: 200 - 100/3 = 166.7, rounded.
    EXPECT_EQ(f.commands(), (std::vector<std::string>{"setPower(200)", "setPower(200)", "setPower(200)",
                                                      "setPower(167)"}));
}

TEST(SessionControl, ANewSetPointHeldByTheRateLimitGoesOutOneSecondAfterThePrevious)
{
    RideFixture f;
    f.open("1' 200w");
    f.core->start(f.now());
    f.clock->advance(300ms);
    // One bump takes 200 W to 210 W, so the argument counts steps and not watts. It comes 300 ms
    // after the first command, inside the one-second limit, and is held.
    f.core->bumpWatts(+1, f.now());
    f.settle();
    EXPECT_EQ(f.commands(), std::vector<std::string>{"setPower(200)"});
    // 300 + 699 = 999 ms since the first command, still one short of the limit. No tick runs in
    // this test, so the held command has to go out by the clock alone.
    f.clock->advance(699ms);
    f.settle();
    EXPECT_EQ(f.commands().size(), 1u);
    const auto version = f.snapshot().version;
    f.clock->advance(1ms);
    f.settle();
    // Reads the journal events themselves, because commands() keeps the text and drops the time
    // stamps compared below.
    const auto sent = only<store::journal::Command>(f.journal());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]._0, "setPower(210)");
    EXPECT_EQ(sent[1].monotonicNs - sent[0].monotonicNs, 1'000'000'000u);
    // Sending the held command publishes exactly one new snapshot, without a tick.
    EXPECT_EQ(f.snapshot().version, version + 1);
}

TEST(SessionControl, EverySetPointOfARampGoesOut)
{
    RideFixture f;
    auto trainer = f.addTrainer();
    f.assign(trainer, SensorSlot::trainer);
    // The ramp climbs (300 - 100) / 20 = 10 W a second. The start and six ticks make seven
    // decisions, and the repeated 100 W leaves six commands.
    f.open(f.managed(programOf("20s rampa 100-300w")));
    f.core->start(f.now());
    f.ticks(6);
    // The first second of the ramp repeats the start's set-point, then each second has its own.
    EXPECT_EQ(f.commands(), (std::vector<std::string>{"setPower(100)", "setPower(110)", "setPower(120)",
                                                      "setPower(130)", "setPower(140)", "setPower(150)"}));
}

TEST(SessionControl, ASlowTrainerGetsOnlyTheNewestSetPointThenTheStop)
{
    RideFixture f;
    ble::DeviceManager::Timing timing;
    // Longer than the 4 s response delay set below, so a slow answer is not taken for a timeout.
    // The timing has to be set before the trainer is assigned, because useTiming() replaces the
    // manager.
    timing.commandTimeout = 10s;
    f.useTiming(timing);
    auto trainer = f.addTrainer();
    f.assign(trainer, SensorSlot::trainer);
    trainer->setResponseDelay(4s);
    f.open(f.managed(programOf("30s rampa 100-300w")));
    f.core->start(f.now());
    const CommandQueue &queue = f.core->commandQueue();
    for (int i = 0; i < 20; ++i) {
        f.tick();
        EXPECT_LE(queue.size(), 1u) << "at most one set-point waits";
    }
    auto finish = f.core->finish();
    runtime::syncWait(std::move(finish));
    // finish() completes while the clock stands still, so answers delayed by 4 s are still due.
    // These 30 s let them arrive and the waiting commands go out.
    f.clock->advance(30s);
    f.settle();

    const auto journaled = f.commands();
    ASSERT_EQ(journaled.back(), "stop");
    const auto setPoints = std::vector<std::string>(journaled.begin(), journaled.end() - 1);
    EXPECT_GE(setPoints.size(), 20u);
    const auto got = f.received(*trainer);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.back(), "stop");
    EXPECT_EQ(got[got.size() - 2], setPoints.back()); // the newest, not a stale one
    EXPECT_LE(got.size(), 8u);                          // a few of 21: the stale ones were replaced
    for (const auto &command : got)
        EXPECT_TRUE(std::find(journaled.begin(), journaled.end(), command) != journaled.end()) << command;
    // Every journaled command was either sent or replaced in the queue, which is now empty.
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(got.size() + queue.replaced(), journaled.size());
}

TEST(SessionControl, PowerMatchCorrectsTheTargetOnlyWhileItTracks)
{
    RideFixture f;
    f.open("2' 250w");
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    ble::Capabilities erg;
    erg.erg = true;
    f.send(DeviceEvent::capabilities(SensorSlot::trainer, erg));
    f.status(SensorSlot::power, DeviceStatus::connected);
    f.core->start(f.now());
    f.core->setPowerMatch(true, f.now());
    EXPECT_TRUE(f.snapshot().powerMatch.available);
    // The meter reads 8 W under the 250 W target, so the correction has to be positive. The value
    // is sent again before each tick to keep it fresh.
    for (int i = 0; i < 30; ++i) {
        f.value(SensorSlot::power, SensorField::power_w, 242);
        f.tick();
    }
    const auto view = f.snapshot().powerMatch;
    EXPECT_EQ(view.state, MatchState::tracking);
    EXPECT_GT(view.offsetW, 0);
    // The offset is added to the planned power: an offset of 5 would give setPower(255).
    EXPECT_EQ(f.commands().back(), "setPower(" + std::to_string(250 + view.offsetW) + ")");

    // Paused, the loop is inactive and the plain decision goes out.
    f.core->setMode(store::ControlMode::sim, f.now());
    f.tick();
    EXPECT_EQ(f.snapshot().powerMatch.state, MatchState::off);
    f.core->setMode(store::ControlMode::erg, f.now());
    // Advances without a tick, so what goes out here is the decision already made by the switch
    // back to erg.
    f.clock->advance(1s); // the rate limit holds it back until then
    f.settle();
    EXPECT_EQ(f.commands().back(), "setPower(250)");
}

TEST(SessionControl, PowerMatchNeedsAControllableConnectedTrainerAndAMeter)
{
    // Adds one condition at a time: a connected trainer, its capabilities, then a meter. A meter
    // in the second power slot is enough, and a trainer that is merely reconnecting already takes
    // the feature away.
    RideFixture f;
    f.open("2' 250w");
    ble::Capabilities erg;
    erg.erg = true;
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    EXPECT_FALSE(f.snapshot().powerMatch.available); // capabilities unknown
    f.send(DeviceEvent::capabilities(SensorSlot::trainer, erg));
    EXPECT_FALSE(f.snapshot().powerMatch.available); // no meter
    f.status(SensorSlot(SensorKind::power, 2), DeviceStatus::connected);
    EXPECT_TRUE(f.snapshot().powerMatch.available);
    f.status(SensorSlot::trainer, DeviceStatus::reconnecting);
    EXPECT_FALSE(f.snapshot().powerMatch.available);
}

} // namespace
} // namespace taldo::session::testing
