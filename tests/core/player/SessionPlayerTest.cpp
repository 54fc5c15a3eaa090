/*
 * Plays short scripted programs through SessionPlayer and checks its state, notices, laps, pauses
 * and samples after exact numbers of seconds. Most cases use Ride, which starts the player at kT0
 * and hands it one reading per tick; a tick stamped t covers the second up to t + 1000, so a lap
 * ends one second after its last sample's stamp. Commands normally get ride.t, the end of the last
 * second played; cases about late or repeated commands pass another instant. The target is what
 * the step asks for after intensity and offset, while the setpoint is what the last tick commanded
 * on its way there.
 */
#include "RideScript.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

using namespace testing;

TEST(SessionPlayer, FreshPlayerIsReady)
{
    // Built by hand rather than with Ride, whose constructor already calls start. The target is
    // known from construction, but the setpoint stays empty because no second has commanded one
    // yet.
    SessionPlayer p({ergStep(0, 60, 200), freeStep(1, std::nullopt)}, LiveRules::defaults(), std::nullopt);
    const auto &s = p.state();
    EXPECT_EQ(s.status, PlayerStatus::ready);
    EXPECT_EQ(s.step, 0);
    EXPECT_EQ(s.stepLength, 60);
    EXPECT_EQ(s.target, 200);
    EXPECT_EQ(s.setpoint, std::nullopt);
    EXPECT_EQ(s.lap, 1);
    EXPECT_TRUE(p.watchCadence());
    EXPECT_EQ(p.current()->index, 0);
    EXPECT_EQ(p.next()->index, 1);
    // Ticks before start record nothing.
    EXPECT_TRUE(p.tick(kT0, riding(200)).empty());
    EXPECT_TRUE(p.samples().empty());

    // With no steps there is nothing to point at: current() is null, so callers must check it
    // before reading an index.
    SessionPlayer empty({}, LiveRules::defaults(), std::nullopt);
    EXPECT_EQ(empty.state().stepLength, std::nullopt);
    EXPECT_EQ(empty.current(), nullptr);
}

TEST(SessionPlayer, StepEndsWhenItsTimeRunsOut)
{
    // The second step has index 7 but position 1, so the checks below can tell the two apart:
    // state and notices use the position, laps use the step's own index.
    Ride ride({ergStep(0, 60, 200), ergStep(7, 30, 250)});
    EXPECT_TRUE(ride.seconds(59, riding(200)).empty());
    EXPECT_EQ(ride.player.remaining(), 1);
    // The 60th tick is stamped kT0 + 59'000 and completes the 60 seconds, so the notice comes with
    // that tick and not with the first one of the next step.
    EXPECT_EQ(ride.second(riding(200)), Notices{Notice::step(1)});
    ASSERT_EQ(ride.player.laps().size(), 1u);
    EXPECT_EQ(ride.player.laps()[0], (FitLap{kT0, kT0 + 60'000, 0, LapTrigger::time}));
    const auto &s = ride.state();
    EXPECT_EQ(s.step, 1);
    // Both the step and the lap counters restart at zero, while elapsed runs on across steps.
    EXPECT_EQ(s.stepElapsed, 0);
    EXPECT_EQ(s.stepLength, 30);
    EXPECT_EQ(s.elapsed, 60);
    EXPECT_EQ(s.lap, 2);
    EXPECT_EQ(s.lapElapsed, 0);
    EXPECT_EQ(s.target, 250);
    EXPECT_EQ(ride.player.samples().size(), 60u);
    EXPECT_EQ(ride.player.samples().back().t, kT0 + 59'000);

    // The next lap names the step by its own index.
    ride.seconds(30, riding(250));
    EXPECT_EQ(ride.player.laps()[1].step_index, 7);
}

TEST(SessionPlayer, StepLengthRoundsHalvesAwayFromZero)
{
    // Lengths are whole seconds, rounded once when the step is entered: 59.5 gives 60 and 59.49
    // gives 59.
    SessionPlayer p({ergStep(0, 59.5, 200)}, LiveRules::defaults(), std::nullopt);
    EXPECT_EQ(p.state().stepLength, 60);
    SessionPlayer q({ergStep(0, 59.49, 200)}, LiveRules::defaults(), std::nullopt);
    EXPECT_EQ(q.state().stepLength, 59);
}

TEST(SessionPlayer, OpenStepEndsOnlyByLap)
{
    // A free step without a duration has neither a length nor a remaining time, so no number of
    // ticks can end it; 500 seconds stand in for a long wait.
    Ride ride({freeStep(0, std::nullopt), ergStep(1, 60, 200)});
    EXPECT_EQ(ride.state().stepLength, std::nullopt);
    EXPECT_EQ(ride.player.remaining(), std::nullopt);
    EXPECT_TRUE(ride.seconds(500, riding(150)).empty());
    EXPECT_EQ(ride.state().step, 0);
    // On an open step the lap command both closes the lap and moves to the next step, hence the
    // step notice.
    EXPECT_EQ(ride.player.lap(ride.t), Notices{Notice::step(1)});
    ASSERT_EQ(ride.player.laps().size(), 1u);
    EXPECT_EQ(ride.player.laps()[0], (FitLap{kT0, kT0 + 500'000, 0, LapTrigger::manual}));
    // On a step with a length a lap only closes the lap.
    ride.seconds(10, riding(200));
    EXPECT_TRUE(ride.player.lap(ride.t).empty());
    EXPECT_EQ(ride.state().step, 1);
    // Lap 1 ended with the open step and lap 2 with this command, so the third lap is now running
    // on the same step.
    EXPECT_EQ(ride.state().lap, 3);
    EXPECT_EQ(ride.player.laps()[1], (FitLap{kT0 + 500'000, kT0 + 510'000, 1, LapTrigger::manual}));
}

TEST(SessionPlayer, ExtendLengthensTheStepAndSaturates)
{
    Ride ride({ergStep(0, 60, 200)});
    ride.seconds(10, riding(200));
    // One extension adds the default extend_s of 60: the length goes from 60 to 120, and with 10
    // seconds played 110 remain.
    ride.player.extend();
    EXPECT_EQ(ride.state().stepLength, 120);
    EXPECT_EQ(ride.player.remaining(), 110);

    // 9.3e18 is above the largest 64-bit signed value, about 9.22e18, so the length is clamped
    // when converted. Extending it must stay at that limit, since adding 60 would overflow.
    Ride huge({ergStep(0, 9.3e18, 200)});
    EXPECT_EQ(huge.state().stepLength, std::numeric_limits<std::int64_t>::max());
    huge.player.extend();
    EXPECT_EQ(huge.state().stepLength, std::numeric_limits<std::int64_t>::max());

    // An open step has no length to add to, so extending it must not give it one.
    Ride open({freeStep(0, std::nullopt)});
    open.player.extend();
    EXPECT_EQ(open.state().stepLength, std::nullopt);
}

TEST(SessionPlayer, IntensityGlidesToTheNewTarget)
{
    Ride ride({ergStep(0, 600, 200)});
    ride.seconds(5, riding(200));
    EXPECT_EQ(ride.state().setpoint, 200);
    // One intensity step is 5 percent, so 200 W becomes 210 W at once in the target; only the
    // setpoint takes time to follow.
    ride.player.bumpIntensity(1);
    EXPECT_EQ(ride.state().target, 210);
    std::vector<std::int64_t> setpoints;
    for (int i = 0; i < 4; ++i) {
        ride.second(riding(200));
        setpoints.push_back(*ride.state().setpoint);
    }
    // The default transition lasts 3 seconds, so each tick adds a third of the 10 W gap: 203.3,
    // 206.7 and 210 before rounding. The fourth value shows that the glide stops at the target.
    EXPECT_EQ(setpoints, (std::vector<std::int64_t>{203, 207, 210, 210}));
    // A bump of 100 steps asks for far more than the limit, so intensity is held at 150 percent
    // and the target at 300 W; the opposite bump is held at 50.
    ride.player.bumpIntensity(100);
    EXPECT_EQ(ride.state().intensityPct, 150);
    EXPECT_EQ(ride.state().target, 300);
    ride.player.bumpIntensity(-100);
    EXPECT_EQ(ride.state().intensityPct, 50);
}

TEST(SessionPlayer, WattOffsetNeverGoesBelowZeroAndEndsWithTheStep)
{
    Ride ride({ergStep(0, 10, 5), ergStep(1, 10, 200)});
    // One watt step is 10 W. The target 5 - 10 is clamped to 0, but the offset itself keeps its
    // full -10.
    ride.player.bumpWatts(-1);
    EXPECT_EQ(ride.state().offsetW, -10);
    EXPECT_EQ(ride.state().target, 0);
    ride.seconds(10, riding(0, 80));
    // The offset belongs to the step, so the next one starts at its plain 200 W, and three steps
    // up then give 230.
    EXPECT_EQ(ride.state().offsetW, 0);
    EXPECT_EQ(ride.state().target, 200);
    ride.player.bumpWatts(3);
    EXPECT_EQ(ride.state().target, 230);
}

TEST(SessionPlayer, NoGlideAfterAFreeStep)
{
    // A free step commands no power, so there is no earlier setpoint to glide from and the first
    // erg second goes straight to 250.
    Ride ride({freeStep(0, 3), ergStep(1, 60, 250)});
    ride.seconds(3, riding(100));
    EXPECT_EQ(ride.state().setpoint, std::nullopt);
    ride.second(riding(240));
    EXPECT_EQ(ride.state().setpoint, 250);
}

TEST(SessionPlayer, GlideRestartsFromTheSetpointReached)
{
    Ride ride({ergStep(0, 3, 200), ergStep(1, 60, 260)});
    ride.seconds(3, riding(200));
    ride.second(riding(200));
    // A third of the way from 200 to 260. The two bumps that follow change the target in
    // mid-glide, and each new glide must start from the 220 W already commanded, not from the old
    // step's 200.
    EXPECT_EQ(ride.state().setpoint, 220);
    ride.player.bumpWatts(-4); // target 220, from 220
    ride.second(riding(200));
    EXPECT_EQ(ride.state().setpoint, 220);
    ride.player.bumpWatts(4); // target 260 again, from 220
    std::vector<std::int64_t> setpoints;
    for (int i = 0; i < 3; ++i) {
        ride.second(riding(200));
        setpoints.push_back(*ride.state().setpoint);
    }
    // The 40 W from 220 to 260 are spread over three seconds again: 233.3, 246.7 and 260 before
    // rounding.
    EXPECT_EQ(setpoints, (std::vector<std::int64_t>{233, 247, 260}));
}

TEST(SessionPlayer, RampMovesTheTargetWithoutGliding)
{
    // The ramp climbs 200 W in 100 seconds, or 2 W per second, and starts 50 W below the previous
    // step so that a glide and the moving target overlap.
    Ride ride({ergStep(0, 5, 150), rampStep(1, 100, 100, 300)});
    ride.seconds(5, riding(150));
    std::vector<std::int64_t> setpoints;
    for (int i = 0; i < 50; ++i) {
        ride.second(riding(200));
        setpoints.push_back(*ride.state().setpoint);
    }
    // After 50 seconds the target is already the value for the next second, 100 + 2 * 50, while
    // the last setpoint was the 198 W that applied at the start of the second just played.
    EXPECT_EQ(ride.state().target, 200);
    // The first seconds glide down from 150; then each second commands the
    // ramp's value at its start.
    EXPECT_EQ(setpoints[0], 133); // a third of the way from 150 to 100
    EXPECT_EQ(setpoints[1], 118); // two thirds of the way from 150 to 102
    // From the third second on the glide is over and the setpoint follows the ramp directly;
    // gliding anew on each 2 W change would make it lag behind.
    for (std::size_t i = 2; i < setpoints.size(); ++i)
        EXPECT_EQ(setpoints[i], 100 + 2 * static_cast<std::int64_t>(i)) << i;
    // Fifty of these seconds finish the ramp and ten run past the last step, where the position
    // equals the number of steps and there is no target.
    ride.seconds(60, riding(300));
    EXPECT_EQ(ride.state().step, 2);
    EXPECT_EQ(ride.state().target, std::nullopt);
}

TEST(SessionPlayer, SkipAndRepeat)
{
    Ride ride({ergStep(0, 60, 200), ergStep(1, 60, 250)});
    ride.seconds(10, riding(200));
    ride.player.bumpWatts(2);
    // Repeating closes the lap so far, then enters the same step afresh: its time and its 20 W
    // offset are both cleared, and the notice names the same position again.
    EXPECT_EQ(ride.player.repeat(ride.t), Notices{Notice::step(0)});
    EXPECT_EQ(ride.state().stepElapsed, 0);
    EXPECT_EQ(ride.state().offsetW, 0);
    EXPECT_EQ(ride.player.laps().back(), (FitLap{kT0, kT0 + 10'000, 0, LapTrigger::manual}));

    ride.seconds(5, riding(200));
    EXPECT_EQ(ride.player.skip(ride.t), Notices{Notice::step(1)});
    // The second skip comes at the same instant as the first and leaves the last step, so it
    // reports done instead of a step.
    EXPECT_EQ(ride.player.skip(ride.t), (Notices{Notice::done()}));
    EXPECT_EQ(ride.state().step, 2);
    // Nothing left to skip or repeat.
    EXPECT_TRUE(ride.player.skip(ride.t).empty());
    // Past the end there is no current step, so repeat does not go back to the last one.
    EXPECT_TRUE(ride.player.repeat(ride.t).empty());
    // The lap at the same instant as the skip is not closed twice.
    EXPECT_EQ(ride.player.laps().size(), 2u);
}

TEST(SessionPlayer, RidePastTheEndKeepsRecordingUntilFinish)
{
    Ride ride({ergStep(0, 3, 200)});
    // Done here means that the program has run out, not the session: the player stays running and
    // goes on taking samples until finish is called.
    EXPECT_EQ(ride.seconds(3, riding(200)), Notices{Notice::done()});
    EXPECT_EQ(ride.state().status, PlayerStatus::running);
    EXPECT_EQ(ride.state().stepLength, std::nullopt);
    ride.seconds(4, riding(180));
    EXPECT_EQ(ride.player.samples().size(), 7u);
    EXPECT_EQ(ride.state().target, std::nullopt);
    EXPECT_EQ(ride.state().setpoint, std::nullopt);
    EXPECT_EQ(ride.player.current(), nullptr);

    // A lap with no current step closes a lap without a step.
    EXPECT_TRUE(ride.player.lap(ride.t).empty());
    EXPECT_EQ(ride.player.laps().back().step_index, std::nullopt);

    ride.second(riding(180));
    // The finish comes 5 seconds after the last second played. The last lap still ends at ride.t,
    // so it covers only recorded time.
    ride.player.finish(ride.t + 5000);
    EXPECT_EQ(ride.state().status, PlayerStatus::done);
    EXPECT_EQ(ride.player.laps().back(), (FitLap{ride.t - 1000, ride.t, std::nullopt, LapTrigger::session_end}));
    EXPECT_TRUE(ride.second(riding(180)).empty());
    // Three seconds in the step, four after it and one after the lap make 8; the tick after finish
    // adds none.
    EXPECT_EQ(ride.player.samples().size(), 8u);
    EXPECT_TRUE(ride.player.skip(ride.t).empty());
}

TEST(SessionPlayer, FinishWhilePausedClosesThePause)
{
    Ride ride({ergStep(0, 60, 200)});
    ride.seconds(10, riding(200));
    // The pause starts 200 ms after the last second ended, so its start can be told apart from the
    // end of the lap.
    ride.player.pause(ride.t + 200);
    EXPECT_EQ(ride.state().status, PlayerStatus::paused);
    // Ticks during a pause are ignored even when the reading shows power: nothing is recorded,
    // elapsed stays at 10 and the pause goes on.
    EXPECT_TRUE(ride.seconds(30, riding(200)).empty());
    EXPECT_EQ(ride.state().elapsed, 10);
    ride.player.finish(kT0 + 90'000);
    // The open pause is closed at the finish time, whereas the lap ends with the last second
    // played, at kT0 + 10'000.
    EXPECT_EQ(ride.player.pauses(), (std::vector<Pause>{{kT0 + 10'200, kT0 + 90'000}}));
    EXPECT_EQ(ride.player.laps(), (std::vector<FitLap>{{kT0, kT0 + 10'000, 0, LapTrigger::session_end}}));
    EXPECT_EQ(ride.state().target, std::nullopt);
}

TEST(SessionPlayer, PauseAndResumeRecordThePause)
{
    Ride ride({ergStep(0, 60, 200)});
    ride.seconds(10, riding(200));
    ride.player.pause(ride.t);
    ride.player.pause(ride.t + 500); // already paused: ignored
    // Moves the clock without ticking, so the 20 seconds show up in the pause alone and elapsed
    // comes to 10 + 5.
    ride.t += 20'000;
    ride.player.resume(ride.t);
    ride.player.resume(ride.t + 10); // already running: ignored
    ride.seconds(5, riding(200));
    EXPECT_EQ(ride.player.pauses(), (std::vector<Pause>{{kT0 + 10'000, kT0 + 30'000}}));
    EXPECT_EQ(ride.state().elapsed, 15);
    EXPECT_EQ(ride.state().stepElapsed, 15);
    // Commands that adjust targets work while paused.
    ride.player.pause(ride.t);
    ride.player.bumpIntensity(2);
    // Two intensity steps make 110 percent, so the target is 220 without waiting for resume.
    EXPECT_EQ(ride.state().target, 220);
}

TEST(SessionPlayer, SamplesCopyTheReading)
{
    Ride ride({ergStep(0, 60, 200)});
    Reading r = riding(210, 92);
    r.hr_bpm = 140;
    // A source may be listed without a value; the sample must keep that entry as it is and not
    // drop it.
    r.power_by = SourceReadings{{"trainer", 205}, {"power", std::nullopt}};
    r.cadence_by = SourceReadings{{"cadence", 92}};
    r.hr_by = SourceReadings{{"heart_rate", 140}};
    r.core_c = 37.8;
    r.skin_c = 34.1;
    r.hsi = 2.5;
    r.room_c = 21;
    r.src = SourceStamp{"trainer", "cadence", "heart_rate", std::nullopt};
    ride.second(r);
    const auto &s = ride.player.samples().front();
    EXPECT_EQ(s.t, kT0);
    EXPECT_EQ(s.power_w, 210);
    EXPECT_EQ(s.cadence_rpm, 92);
    EXPECT_EQ(s.hr_bpm, 140);
    EXPECT_EQ(s.power_by, r.power_by);
    EXPECT_EQ(s.cadence_by, r.cadence_by);
    EXPECT_EQ(s.hr_by, r.hr_by);
    EXPECT_EQ(s.core_c, 37.8);
    EXPECT_EQ(s.skin_c, 34.1);
    EXPECT_EQ(s.hsi, 2.5);
    EXPECT_EQ(s.room_c, 21);
    EXPECT_EQ(s.src, r.src);
    EXPECT_EQ(s.speed_ms, std::nullopt);
    EXPECT_EQ(s.distance_m, std::nullopt);
    // A trainer value inside power_by does not fill the separate trainer field, which stays absent
    // along with speed and distance.
    EXPECT_EQ(s.trainer_power_w, std::nullopt);
    EXPECT_EQ(s.meter_cadence_rpm, std::nullopt);
    EXPECT_EQ(ride.player.distance_m(), std::nullopt);
    EXPECT_EQ(ride.player.stepAvgW(), 210);
}

TEST(SessionPlayer, StepAverageCountsOnlySecondsWithPower)
{
    Ride ride({ergStep(0, 60, 200)});
    EXPECT_EQ(ride.player.stepAvgW(), std::nullopt);
    ride.second(riding(200));
    // The second without power adds neither watts nor a count, so the average is (200 + 230) / 2 =
    // 215 and not a third of the sum.
    ride.second(riding(std::nullopt, 90));
    ride.second(riding(230));
    EXPECT_EQ(ride.state().stepPowerN, 2);
    EXPECT_EQ(ride.player.stepAvgW(), 215);
}

TEST(SessionPlayer, DeviceSpeedWithoutVirtualRoad)
{
    Ride ride({ergStep(0, 60, 200)});
    Reading r = riding(200);
    r.speed_ms = 8.333;
    ride.seconds(2, r);
    ride.second(riding(200)); // no speed: no distance in the sample, distance kept
    const auto &samples = ride.player.samples();
    EXPECT_EQ(samples[0].speed_ms, 8.333);
    EXPECT_EQ(samples[0].distance_m, 8.33);
    // The distance is summed unrounded and rounded to two decimals only on output: 2 * 8.333 =
    // 16.666 gives 16.67, while adding the rounded 8.33 twice would give 16.66.
    EXPECT_EQ(samples[1].distance_m, 16.67);
    // Without a virtual road the device's speed is the sample's speed, so it is not repeated in
    // the device field.
    EXPECT_EQ(samples[1].device_speed_ms, std::nullopt);
    EXPECT_EQ(samples[2].distance_m, std::nullopt);
    EXPECT_EQ(ride.player.distance_m(), 16.67);
    EXPECT_FALSE(ride.player.distanceEstimated());
    EXPECT_EQ(ride.player.roadSource(), std::nullopt);
    EXPECT_EQ(ride.player.roadSpeed_ms(), std::nullopt);
}

TEST(SessionPlayer, VirtualRoadGivesSpeedAndDistance)
{
    const RoadParams road{74, 0.358, 0.00527, 0.976, 1.2041};
    Ride ride({ergStep(0, 600, 200)}, LiveRules::defaults(), road);
    EXPECT_EQ(ride.player.roadSpeed_ms(), std::nullopt);
    EXPECT_EQ(ride.player.roadSource(), std::nullopt);
    // With road parameters the distance counts as estimated even before the first second, when
    // there is no source yet.
    EXPECT_TRUE(ride.player.distanceEstimated());
    Reading r = riding(200);
    r.speed_ms = 7.5; // ignored while there is power
    ride.seconds(3, r);
    const auto &samples = ride.player.samples();
    EXPECT_EQ(samples[0].speed_ms, 2.297);
    // The first second averages 0 and 2.297 m/s, which gives 1.148 m and is rounded to 1.15.
    EXPECT_EQ(samples[0].distance_m, 1.15);
    EXPECT_EQ(samples[2].speed_ms, 3.873);
    EXPECT_EQ(samples[2].distance_m, 7.43);
    // The device's 7.5 m/s does not move the virtual road, but the sample keeps it next to the
    // computed speed.
    EXPECT_EQ(samples[2].device_speed_ms, 7.5);
    EXPECT_NEAR(*ride.player.roadSpeed_ms(), 3.87263, 1e-5);
    EXPECT_EQ(ride.player.distance_m(), 7.43);
    EXPECT_EQ(ride.player.roadSource(), RoadSource::virtual_);

    // A second without power takes the device's speed.
    Reading coast = riding(std::nullopt, 0);
    coast.speed_ms = 4;
    ride.second(coast);
    EXPECT_EQ(ride.player.samples().back().speed_ms, 4);
    // The device's speed counts for the whole second, so 7.434 + 4 gives 11.43; one such second is
    // enough to make the source mixed.
    EXPECT_EQ(ride.player.samples().back().distance_m, 11.43);
    EXPECT_EQ(ride.player.roadSource(), RoadSource::mixed);
    EXPECT_TRUE(ride.player.distanceEstimated());
}

TEST(SessionPlayer, DeviceOnlyRoadIsNotEstimated)
{
    // Road parameters are given but no second has power, so the device supplies all 27 m and the
    // distance is not an estimate.
    Ride ride({freeStep(0, std::nullopt)}, LiveRules::defaults(), RoadParams{74, 0.358, 0.00527, 0.976, 1.2041});
    Reading r = riding(std::nullopt, 80);
    r.speed_ms = 9;
    ride.seconds(3, r);
    EXPECT_EQ(ride.player.roadSource(), RoadSource::device);
    EXPECT_FALSE(ride.player.distanceEstimated());
    EXPECT_EQ(ride.player.distance_m(), 27);
}

TEST(SessionPlayer, NonFiniteRulesPlayAsDefaults)
{
    auto rules = LiveRules::defaults();
    // Played as the default 3 seconds, and the step below as 5 percent, which gives the same 210 W
    // target and 203 W first setpoint as with plain defaults.
    rules.erg_transition_s = std::numeric_limits<double>::quiet_NaN();
    rules.intensity_step_pct = std::numeric_limits<double>::infinity();
    Ride ride({ergStep(0, 600, 200)}, rules);
    ride.seconds(2, riding(200));
    ride.player.bumpIntensity(1);
    EXPECT_EQ(ride.state().target, 210);
    ride.second(riding(200));
    EXPECT_EQ(ride.state().setpoint, 203);
    // The rules are kept as given.
    EXPECT_TRUE(std::isnan(ride.player.rules().erg_transition_s));
}

} // namespace
} // namespace taldo::core
