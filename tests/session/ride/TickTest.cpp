#include "RideFixture.h"

namespace taldo::session::testing {
namespace {

std::vector<std::int64_t> sampleTimes(const RideFixture &f)
{
    std::vector<std::int64_t> out;
    for (const auto &s : f.core->player().samples())
        out.push_back(s.t - wall0);
    return out;
}

// A started ride; its first tick plays the second after wall0.
struct Riding : RideFixture {
    explicit Riding(std::string_view text = "1' 200w\n1' 100w")
    {
        open(text);
        core->start(now());
    }
    // The monotonic clock moves `monotonic`, the wall clock `wall` from the last tick's.
    void tickWith(runtime::Duration monotonic, std::int64_t wall)
    {
        const auto last = clock->wallMs();
        clock->advance(monotonic);
        clock->setWall(last + wall);
        clock->fire();
        settle();
    }
};

TEST(SessionTick, ThePlayerTicksOnceOnEachNewWholeSecond)
{
    Riding f;
    f.tick();
    f.tick();
    f.tick(300ms); // the same wall second again: drained, published, not played
    EXPECT_EQ(sampleTimes(f), (std::vector<std::int64_t>{1000, 2000}));
    EXPECT_EQ(f.snapshot().version, 5u); // creation, start and three ticks
    EXPECT_EQ(f.snapshot().rideState, RideState::running);
    EXPECT_TRUE(only<store::journal::ClockJump>(f.journal()).empty());
    const auto jitter = f.core->meter()->stats(LatencyMeter::Stage::tickJitter);
    ASSERT_TRUE(jitter);
    EXPECT_EQ(jitter->count, 3);
    EXPECT_EQ(jitter->max, 300);
}

TEST(SessionTick, AClockJumpIsJournaledAndPausesARunningRide)
{
    struct Case {
        std::chrono::milliseconds monotonic;
        std::int64_t wall;
        std::optional<std::int64_t> delta; // of the journaled jump
    };
    const std::vector<Case> cases{
        {1000ms, 1000, {}},  {1000ms, 3000, {}},   {999ms, 3000, 2000}, {3500ms, 3500, 2500},
        {3001ms, 3001, 2001}, {1000ms, -9000, -10'000},
    };
    for (const auto &c : cases) {
        Riding f;
        f.tick();
        f.tickWith(c.monotonic, c.wall);
        const auto jumps = only<store::journal::ClockJump>(f.journal());
        const auto s = f.snapshot();
        if (!c.delta) {
            EXPECT_TRUE(jumps.empty()) << c.wall;
            EXPECT_EQ(s.rideState, RideState::running);
            continue;
        }
        ASSERT_EQ(jumps.size(), 1u) << c.wall;
        EXPECT_EQ(jumps[0].deltaMs, *c.delta);
        EXPECT_TRUE(s.clockJumped);
        EXPECT_EQ(s.rideState, RideState::paused);
        f.core->start(f.now());
        EXPECT_FALSE(f.snapshot().clockJumped);
        // Paused one second after the last played second.
        ASSERT_EQ(f.core->player().pauses().size(), 1u);
        EXPECT_EQ(f.core->player().pauses()[0].stop, wall0 + 2000);
    }
}

TEST(SessionTick, AWallClockSetBackPlaysNoSecondTwice)
{
    Riding f;
    f.tick();
    f.tickWith(1000ms, -9000);
    f.core->start(f.now());
    for (int i = 0; i < 9; ++i)
        f.tick();
    EXPECT_EQ(sampleTimes(f), std::vector<std::int64_t>{1000}); // wall back at wall0 + 1000
    f.tick();
    EXPECT_EQ(sampleTimes(f), (std::vector<std::int64_t>{1000, 2000}));
    EXPECT_EQ(only<store::journal::ClockJump>(f.journal()).size(), 1u);
}

// Opening the ride may take seconds (the storage thread still busy with the
// ride before): the first tick after INICIAR counts from where ticking began,
// so a ride started as soon as it is offered keeps running.
TEST(SessionTick, ASlowStartIsNoClockJump)
{
    RideFixture f;
    auto task = SessionCore::create(f.options(programOf("1' 200w\n1' 100w")));
    f.clock->advance(5s); // while the ride's journal is being opened
    f.core = runtime::syncWait(std::move(task));
    f.core->start(f.now());
    f.tick();
    EXPECT_TRUE(only<store::journal::ClockJump>(f.journal()).empty());
    EXPECT_FALSE(f.snapshot().clockJumped);
    EXPECT_EQ(f.snapshot().rideState, RideState::running);
}

TEST(SessionTick, AJumpWhileNotRunningIsOnlyJournaled)
{
    RideFixture f;
    f.open();
    f.tick(5s);
    EXPECT_EQ(only<store::journal::ClockJump>(f.journal()).size(), 1u);
    EXPECT_FALSE(f.snapshot().clockJumped);
    EXPECT_EQ(f.snapshot().rideState, RideState::ready);
}

TEST(SessionTick, NoticesAreJournaledWithTheirSecond)
{
    Riding f("2s 100w\n2s 200w");
    f.ticks(5);
    const auto journal = f.journal();
    std::vector<std::string> notices;
    for (const auto &n : only<store::journal::Notice>(journal))
        notices.push_back(n._0 + "@" + std::to_string(n.wallMs - wall0));
    EXPECT_EQ(notices, (std::vector<std::string>{"step:1@2000", "done@4000"}));
    EXPECT_EQ(f.snapshot().noticeSeq, 2u);
    EXPECT_EQ(f.snapshot().notices, std::vector<core::Notice>{});
    EXPECT_EQ(f.snapshot().lastNotice, core::Notice::done());
    // Past its last step the workout goes on recording until it is finished.
    EXPECT_EQ(f.snapshot().rideState, RideState::running);
    EXPECT_EQ(f.core->player().samples().size(), 5u);
}

TEST(SessionTick, WBalanceAndFuelOnlyWithTheirModels)
{
    {
        Riding f;
        f.ticks(2);
        EXPECT_EQ(f.snapshot().wbal, std::nullopt);
        EXPECT_EQ(f.snapshot().fuel, std::nullopt);
    }
    auto program = programOf("1' 300w");
    program.thresholds.push_back({"cp", 250, "W", {}, "manual", {}});
    program.thresholds.push_back({"wprime", 20'000, "J", {}, "manual", {}});
    RideFixture f;
    auto o = f.options(program);
    o.metabolic = core::QV7Profile{70, 60, 0.5, 20'000, {}};
    f.open(std::move(o));
    f.core->start(f.now());
    f.value(SensorSlot::trainer, SensorField::power_w, 300);
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    f.value(SensorSlot::trainer, SensorField::power_w, 300);
    f.tick();
    ASSERT_TRUE(f.snapshot().wbal);
    EXPECT_DOUBLE_EQ(*f.snapshot().wbal, 20'000 - 50);
    ASSERT_TRUE(f.snapshot().fuel);
    EXPECT_GT(f.snapshot().fuel->cho_g_h, 0);
}

TEST(SessionTick, PersistsEverySecondAndTheRecordEveryFifth)
{
    Riding f;
    f.ticks(6);
    const auto journal = f.journal();
    const auto chunks = only<store::journal::Chunk>(journal);
    ASSERT_EQ(chunks.size(), 6u);
    EXPECT_EQ(chunks[5].seq, 1);
    EXPECT_EQ(runtime::syncWait(store::RideRepository(f.db).samples(f.core->rideId())).size(), 5u);
    const auto record = f.stored();
    EXPECT_EQ(record->sampleCount, 5);
    EXPECT_EQ(record->state, RideState::running);
    EXPECT_EQ(record->startedAtMs, wall0);
}

} // namespace
} // namespace taldo::session::testing
