/*
 * Checks how an interrupted ride is rebuilt from its saved record, its samples and its journal
 * events. The helpers make a one-step program, samples with extra fields filled in, and a
 * recovered ride with a chosen player state, which restoredPlayer turns into a player and a sample
 * list. The main question is how the saved elapsed time compares with the number of samples: too
 * few samples trim the counters, and extra ones are replayed on top of the saved state. Dropping
 * seconds before an autopause and merging overlay events are tested on their own.
 */
#include "store/SessionRestore.h"

#include "RideFixtures.h"

#include <gtest/gtest.h>

namespace taldo::store {
namespace {

using namespace testing;
using core::PlayerStatus;

constexpr std::int64_t T0 = 1'700'000'000'000;

core::TrainerProgram program()
{
    core::TrainerProgram p;
    p.kind = "workout";
    p.title = "Fondo";
    core::ProgramStep step;
    step.kind = "work";
    step.duration_s = 3600;
    step.control = core::Control::erg;
    step.erg_w = 200;
    p.steps = {step};
    return p;
}

// A second as the live ride records it: with what only the ride knew.
core::FitSample recorded(std::int64_t t)
{
    auto s = sample(t, 200);
    s.cadence_rpm = 90;
    s.hr_bpm = 140;
    s.power_by = core::SourceReadings{{"power", 201}, {"trainer", 199}};
    s.core_c = 37.9;
    s.room_c = 21.5;
    s.src = core::SourceStamp{};
    s.src->power = "power";
    return s;
}

std::vector<core::FitSample> recordedSeconds(std::int64_t first, int count)
{
    std::vector<core::FitSample> out;
    for (int i = 0; i < count; ++i)
        out.push_back(recorded(first + i * 1000));
    return out;
}

// By default the ride starts one second before the first sample at T0. Pass nullopt for a ride
// with no known start.
RecoveredRide recoveredWith(std::optional<core::PlayerState> state, std::vector<core::FitSample> samples,
                            std::optional<std::int64_t> startedAtMs = T0 - 1000)
{
    RecoveredRide r;
    r.record = newRide(uuidFrom(1), RideState::running);
    r.record.playerState = state;
    r.record.startedAtMs = startedAtMs;
    r.samples = std::move(samples);
    // Counts r.samples because the parameter has just been moved from.
    r.record.sampleCount = static_cast<std::int64_t>(r.samples.size());
    return r;
}

// The step length matches the 3600 seconds of the single step in program(), so the saved state
// fits the program it is restored with.
core::PlayerState running(std::int64_t elapsed, std::int64_t stepElapsed, std::int64_t lapElapsed)
{
    core::PlayerState s;
    s.status = PlayerStatus::running;
    s.elapsed = elapsed;
    s.stepElapsed = stepElapsed;
    s.stepLength = 3600;
    s.lapElapsed = lapElapsed;
    return s;
}

TEST(SessionRestore, DroppedSecondsBeforeAnAutopause)
{
    // The pause comes 20 seconds in. With a limit of 10 seconds the samples from W - 9000 up to,
    // but not including, W are dropped: nine of the 30, which leaves 21. The sample at W itself
    // stays.
    const std::int64_t W = T0 + 20'000;
    const auto samples = seconds(T0, 30);
    const std::vector<JournalEvent> events{journal::Notice{"autopause", W}, journal::Notice{"resume", W + 5000}};
    core::LiveRules rules;
    rules.autopause_s = 10;
    const auto kept = SessionRestore::withoutDroppedSeconds(samples, events, rules);
    EXPECT_EQ(kept.size(), 21u);
    for (const auto &s : kept)
        EXPECT_TRUE(s.t < W - 9000 || s.t >= W) << s.t;
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const auto &s) { return s.t == W; }));

    rules.autopause_s = 1.5;
    EXPECT_EQ(SessionRestore::withoutDroppedSeconds(samples, events, rules).size(), 30u);
    rules.autopause_s = 1000;
    // With no autopause notice in the journal nothing is dropped, however large the limit is.
    EXPECT_EQ(SessionRestore::withoutDroppedSeconds(samples, {journal::Notice{"resume", W}}, rules).size(), 30u);
    // An infinite limit leaves all samples in place, even though the autopause notice is there.
    rules.autopause_s = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SessionRestore::withoutDroppedSeconds(samples, events, rules).size(), 30u);
}

TEST(SessionRestore, MergedOverlay)
{
    const OverlayEvent a{1, "skip", 0, std::nullopt};
    const OverlayEvent b{2, "extend", 1, 60.0};
    const OverlayEvent c{3, "intensity", 1, 105.0};
    // b is both saved and in the journal, and c is in the journal twice. Each must appear once,
    // saved events first, and the notice adds nothing.
    const std::vector<JournalEvent> events{journal::Overlay{b}, journal::Notice{"x", 1}, journal::Overlay{c},
                                           journal::Overlay{c}};
    EXPECT_EQ(SessionRestore::mergedOverlay({a, b}, events), (std::vector<OverlayEvent>{a, b, c}));
}

TEST(SessionRestore, FewerSamplesThanSavedElapsedTrimsTheCounters)
{
    // The state says 100 seconds but only 90 samples survived, so ten come off each counter: 100
    // becomes 90, 30 becomes 20, and 5 stops at 0 instead of going negative.
    const auto recovered = recoveredWith(running(100, 30, 5), recordedSeconds(T0, 90));
    const auto restored = SessionRestore::restoredPlayer(program(), {}, recovered, T0 + 500'000, true);
    EXPECT_EQ(restored.player.state().elapsed, 90);
    EXPECT_EQ(restored.player.state().stepElapsed, 20);
    EXPECT_EQ(restored.player.state().lapElapsed, 0);
    EXPECT_EQ(restored.samples, recovered.samples);
    EXPECT_EQ(restored.player.state().status, PlayerStatus::paused);
    // Reflects the `true` passed as the last argument above.
    EXPECT_TRUE(restored.player.watchCadence());
}

TEST(SessionRestore, SecondsAfterTheSavedStateAreReplayedButKeptAsRecorded)
{
    // Five samples lie beyond the saved 100 seconds. Replaying them moves the counters to 105, but
    // the returned samples must be the recorded ones, with fields such as core_c and power_by
    // unchanged.
    const auto recovered = recoveredWith(running(100, 100, 100), recordedSeconds(T0, 105));
    const auto restored = SessionRestore::restoredPlayer(program(), {}, recovered, T0 + 500'000, false);
    EXPECT_EQ(restored.player.state().elapsed, 105);
    EXPECT_EQ(restored.player.state().stepElapsed, 105);
    ASSERT_EQ(restored.samples.size(), 105u);
    EXPECT_EQ(restored.samples, recovered.samples); // per-source values, temperatures, stamps intact
    EXPECT_EQ(restored.player.samples(), recovered.samples);
    EXPECT_EQ(restored.player.state().status, PlayerStatus::paused);
    // The replayed seconds follow one another without a gap, so no pause is added.
    EXPECT_TRUE(restored.player.pauses().empty());
}

TEST(SessionRestore, GapRuleBetweenReplayedSeconds)
{
    struct Case {
        const char *name;
        std::int64_t gap;
        std::vector<core::Pause> pauses;
    };
    // Time of the eleventh sample, the first one after the ten seconds that the saved state
    // covers.
    const std::int64_t second = T0 + 10 * 1000;
    // A pause starts one second after the last sample and ends one second before the next. For the
    // gap of ten seconds that is T0 + 11000 to T0 + 19000; gaps of 1000 and 1500 ms give none.
    const Case cases[] = {
        {"ten seconds", 10'000, {core::Pause{second + 1000, second + 10'000 - 1000}}},
        {"one and a half", 1'500, {}},
        {"exactly one", 1'000, {}},
    };
    for (const auto &c : cases) {
        auto samples = recordedSeconds(T0, 11); // head of 10, first tail second at `second`
        samples.push_back(recorded(second + c.gap));
        const auto recovered = recoveredWith(running(10, 10, 10), samples);
        const auto restored = SessionRestore::restoredPlayer(program(), {}, recovered, T0, false);
        EXPECT_EQ(restored.player.pauses(), c.pauses) << c.name;
        EXPECT_EQ(restored.samples.size(), 12u) << c.name;
    }
}

TEST(SessionRestore, RunningStateWithoutSamplesIsPausedAtTheStart)
{
    {
        // With no samples the pause begins at the saved start, T0, and not at the restore time T0
        // + 99000. Resuming closes it and makes it visible in pauses().
        const auto restored = SessionRestore::restoredPlayer(program(), {}, recoveredWith(running(0, 0, 0), {}, T0), T0 + 99'000, false);
        auto player = restored.player;
        EXPECT_EQ(player.state().status, PlayerStatus::paused);
        player.resume(T0 + 5000);
        EXPECT_EQ(player.pauses(), (std::vector<core::Pause>{{T0, T0 + 5000}}));
    }
    {
        // With no start time either, the restore time is all there is to begin the pause from.
        const auto restored =
            SessionRestore::restoredPlayer(program(), {}, recoveredWith(running(0, 0, 0), {}, std::nullopt), T0 + 99'000, false);
        auto player = restored.player;
        player.resume(T0 + 100'000);
        EXPECT_EQ(player.pauses(), (std::vector<core::Pause>{{T0 + 99'000, T0 + 100'000}}));
    }
}

TEST(SessionRestore, NoSavedStateKeepsTheRecoveredSeconds)
{
    // Without a saved state the elapsed time comes from the samples, 50 of them giving 50 seconds.
    const auto recovered = recoveredWith(std::nullopt, recordedSeconds(T0, 50));
    const auto restored = SessionRestore::restoredPlayer(program(), {}, recovered, T0 + 99'000, false);
    EXPECT_EQ(restored.samples, recovered.samples);
    EXPECT_EQ(restored.player.state().elapsed, 50);
    EXPECT_EQ(restored.player.state().status, PlayerStatus::paused);

    // With neither state nor samples there is nothing to resume, so the player is ready and not
    // paused.
    const auto empty = SessionRestore::restoredPlayer(program(), {}, recoveredWith(std::nullopt, {}), T0, false);
    EXPECT_EQ(empty.player.state().status, PlayerStatus::ready);
    EXPECT_TRUE(empty.samples.empty());
}

TEST(SessionRestore, SavedStateWithoutTailKeepsItsStatus)
{
    // Five seconds elapsed and five samples leave nothing to replay, so the finished ride must
    // stay done and not be turned into a paused one.
    auto state = running(5, 5, 5);
    state.status = PlayerStatus::done;
    const auto recovered = recoveredWith(state, recordedSeconds(T0, 5));
    const auto restored = SessionRestore::restoredPlayer(program(), {}, recovered, T0, false);
    EXPECT_EQ(restored.player.state().status, PlayerStatus::done);
    EXPECT_EQ(restored.samples.size(), 5u);
}

} // namespace
} // namespace taldo::store
