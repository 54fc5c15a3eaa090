/*
 * Plays scripted rides one second at a time and checks which notices the player raises, in which
 * second and in which order, for auto-pause, spiral protection, cadence alerts and ramp failure. A
 * Ride holds the player and the clock ride.t: second() plays one reading and moves the clock on by
 * 1000 ms, and seconds() does so n times and returns the notices of them all. Many tests therefore
 * play one second fewer than a limit, expect silence, then play one more to pin the exact second.
 * The protections keep counters, so call order matters.
 */
#include "RideScript.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

using namespace testing;

// ---- auto-pause ---------------------------------------------------------------------

TEST(AutoPause, StoppedSecondsPauseTheRideAndAreRemoved)
{
    Ride ride({freeStep(0, std::nullopt)});
    ride.seconds(100, riding(150));
    const auto firstStopped = ride.t;
    EXPECT_TRUE(ride.seconds(4, stopped()).empty());
    // Until the fifth stopped second the stop still counts as riding: 100 + 4 = 104. The fifth
    // takes those four back out of the ride, step and lap times and drops their samples.
    EXPECT_EQ(ride.state().elapsed, 104);
    EXPECT_EQ(ride.second(stopped()), Notices{Notice::autopause()});
    EXPECT_EQ(ride.state().status, PlayerStatus::autopaused);
    EXPECT_EQ(ride.state().elapsed, 100);
    EXPECT_EQ(ride.state().stepElapsed, 100);
    EXPECT_EQ(ride.state().lapElapsed, 100);
    EXPECT_EQ(ride.player.samples().size(), 100u);
    EXPECT_EQ(ride.player.samples().back().t, firstStopped - 1000);

    // Standing still records nothing; the first moving second resumes.
    EXPECT_TRUE(ride.seconds(20, stopped()).empty());
    // Zero cadence with no power reading is no sign of movement, so the pause goes on; 60 rpm ends
    // it even at 0 W.
    EXPECT_TRUE(ride.second(riding(std::nullopt, 0)).empty());
    const auto resumeAt = ride.t;
    EXPECT_EQ(ride.second(riding(0, 60)), Notices{Notice::resume()});
    EXPECT_EQ(ride.state().status, PlayerStatus::running);
    // The pause is dated back to the first stopped second, not to the one that raised the notice
    // four seconds later.
    EXPECT_EQ(ride.player.pauses(), (std::vector<Pause>{{firstStopped, resumeAt}}));
    EXPECT_EQ(ride.player.samples().back().t, resumeAt);
    EXPECT_EQ(ride.state().elapsed, 101);
}

TEST(AutoPause, NeedsAPowerReadingOfZero)
{
    Ride ride({freeStep(0, std::nullopt)});
    ride.seconds(10, riding(150));
    // A missing power must not pass for 0 W, or losing the power signal would pause a ride in
    // progress.
    EXPECT_TRUE(ride.seconds(30, riding(std::nullopt, 0)).empty());
    // No cadence sensor: a power of exactly 0 W is enough.
    EXPECT_EQ(ride.seconds(30, riding(0, std::nullopt)), Notices{Notice::autopause()});
}

TEST(AutoPause, NeverBeforeTheFirstRecordedSecond)
{
    auto rules = LiveRules::defaults();
    rules.autopause_s = 1;
    Ride ride({freeStep(0, std::nullopt)}, rules);
    // With a limit of 1 the first stopped second is still recorded and the pause waits for the
    // next one, which is left out: elapsed 1, one sample.
    EXPECT_TRUE(ride.second(stopped()).empty());
    EXPECT_EQ(ride.state().elapsed, 1);
    EXPECT_EQ(ride.second(stopped()), Notices{Notice::autopause()});
    EXPECT_EQ(ride.player.samples().size(), 1u);

    // With the default threshold a ride that never got going pauses from its start.
    Ride idle({freeStep(0, std::nullopt)});
    EXPECT_EQ(idle.seconds(5, stopped()), Notices{Notice::autopause()});
    EXPECT_EQ(idle.state().elapsed, 0);
    EXPECT_TRUE(idle.player.samples().empty());
    idle.second(riding(100));
    EXPECT_EQ(idle.player.pauses(), (std::vector<Pause>{{kT0, kT0 + 5000}}));
}

TEST(AutoPause, ThresholdBelowOneSecondIsOff)
{
    for (double value : {0.0, 0.5, -3.0}) {
        auto rules = LiveRules::defaults();
        rules.autopause_s = value;
        Ride ride({freeStep(0, std::nullopt)}, rules);
        ride.seconds(5, riding(150));
        EXPECT_TRUE(ride.seconds(20, stopped()).empty()) << value;
        EXPECT_EQ(ride.state().elapsed, 25) << value;
    }
    auto rules = LiveRules::defaults();
    rules.autopause_s = 1.9; // whole seconds: 1
    Ride ride({freeStep(0, std::nullopt)}, rules);
    ride.seconds(5, riding(150));
    EXPECT_EQ(ride.second(stopped()), Notices{Notice::autopause()});
    EXPECT_EQ(ride.state().elapsed, 5);
}

TEST(AutoPause, StoppedSecondsDoNotCountAcrossAPause)
{
    // Three stopped seconds, a pause by the athlete, then two stopped seconds
    // after resuming: the stop before the pause is already part of the ride.
    Ride ride({freeStep(0, std::nullopt)});
    ride.seconds(100, riding(150));
    ride.seconds(3, stopped());
    ride.player.pause(ride.t);
    const auto pausedAt = ride.t;
    ride.t += 600'000;
    ride.player.resume(ride.t);
    const auto resumedAt = ride.t;
    EXPECT_TRUE(ride.seconds(2, stopped()).empty());
    EXPECT_EQ(ride.state().status, PlayerStatus::running);
    EXPECT_EQ(ride.state().elapsed, 105);

    // A real stop after the resume still pauses, from its own first second.
    EXPECT_EQ(ride.seconds(3, stopped()), Notices{Notice::autopause()});
    // 108 seconds were ridden and the last five are removed, which leaves 103. The three stopped
    // seconds before the manual pause stay, and the new pause begins at resumedAt, right where the
    // old one ended.
    EXPECT_EQ(ride.state().elapsed, 103);
    ride.t += 10'000;
    const auto movedAt = ride.t;
    ride.second(riding(150));
    EXPECT_EQ(ride.player.pauses(), (std::vector<Pause>{{pausedAt, resumedAt}, {resumedAt, movedAt}}));
}

TEST(AutoPause, ReplaysTheVirtualRoad)
{
    const RoadParams road{74, 0.358, 0.00527, 0.976, 1.2041};
    Ride ride({freeStep(0, std::nullopt)}, LiveRules::defaults(), road);
    ride.seconds(30, riding(200));
    const auto before = ride.player.samples().back();
    ride.seconds(5, stopped());
    EXPECT_EQ(ride.player.samples().back(), before);
    EXPECT_EQ(ride.player.distance_m(), before.distance_m);
    // The next second starts from the road as it stood before the stop.
    ride.second(riding(200));
    // A ride of 30 + 1 seconds without a stop is the yardstick: had the road rolled on during the
    // stop, the 31st second would end at another distance.
    Ride straight({freeStep(0, std::nullopt)}, LiveRules::defaults(), road);
    straight.seconds(31, riding(200));
    EXPECT_EQ(ride.player.samples().back().distance_m, straight.player.samples().back().distance_m);
}

TEST(AutoPause, ClearsCadenceAlerts)
{
    auto step = freeStep(0, std::nullopt);
    step.cadence_lo = 85;
    step.cadence_hi = 95;
    Ride ride({step});
    ride.seconds(10, riding(150, 90));
    EXPECT_EQ(ride.seconds(5, riding(0, 0)), Notices{Notice::autopause()});
    // After resuming, a low cadence needs five fresh seconds again.
    EXPECT_EQ(ride.second(riding(150, 70)), Notices{Notice::resume()});
    EXPECT_TRUE(ride.seconds(3, riding(150, 70)).empty());
    EXPECT_EQ(ride.second(riding(150, 70)), (Notices{Notice::cadenceLow(85, 95)}));
}

// ---- spiral protection ------------------------------------------------------------------

std::vector<std::int64_t> setpointsOver(Ride &ride, int n, const Reading &r)
{
    std::vector<std::int64_t> out;
    for (int i = 0; i < n; ++i) {
        ride.second(r);
        out.push_back(ride.state().setpoint.value_or(-1));
    }
    return out;
}

TEST(Spiral, LowCadenceCutsTheTarget)
{
    Ride ride({ergStep(0, 600, 200)});
    EXPECT_TRUE(ride.seconds(4, riding(200, 50)).empty());
    EXPECT_EQ(ride.second(riding(200, 50)), Notices{Notice::spiralOn()});
    EXPECT_TRUE(ride.state().spiral);
    // The cut takes 15 % off at once, 200 × 0.85 = 170, while the setpoint walks there in steps of
    // 10 W: 190, 180, 170.
    EXPECT_EQ(ride.state().target, 170);
    EXPECT_EQ(ride.state().setpoint, 190);
    EXPECT_EQ(setpointsOver(ride, 2, riding(200, 50)), (std::vector<std::int64_t>{180, 170}));
}

TEST(Spiral, LowPowerCutsTheTarget)
{
    Ride ride({ergStep(0, 600, 200)});
    // Ten seconds in a row at 150 W trigger the cut although cadence is fine. The second ride
    // holds 160 W, exactly 80 % of the target, which does not count as low.
    EXPECT_TRUE(ride.seconds(9, riding(150, 90)).empty());
    EXPECT_EQ(ride.second(riding(150, 90)), Notices{Notice::spiralOn()});

    Ride exact({ergStep(0, 600, 200)});
    EXPECT_TRUE(exact.seconds(30, riding(160, 90)).empty());
    EXPECT_FALSE(exact.state().spiral);
}

TEST(Spiral, UnwatchedCadenceNeverCounts)
{
    Ride ride({ergStep(0, 600, 200)});
    ride.player.setWatchCadence(false);
    EXPECT_TRUE(ride.seconds(30, riding(200, 40)).empty());
    EXPECT_FALSE(ride.state().spiral);
}

TEST(Spiral, GivesTheTargetBackStepByStep)
{
    Ride ride({ergStep(0, 600, 200)});
    ride.seconds(5, riding(200, 50));
    ASSERT_TRUE(ride.state().spiral);
    EXPECT_TRUE(ride.seconds(4, riding(170, 90)).empty());
    EXPECT_EQ(ride.state().target, 170);
    ride.second(riding(170, 90));
    // The fifth good second in a row earns the first step back, 1.5 % of the full target: 200 ×
    // 0.865 = 173. Each good second after it adds another 3 W.
    EXPECT_EQ(ride.state().target, 173);
    // One bad second restarts the wait and keeps the factor reached.
    ride.second(riding(170, 50));
    EXPECT_EQ(ride.state().target, 173);
    EXPECT_TRUE(ride.seconds(4, riding(170, 90)).empty());
    EXPECT_EQ(ride.state().target, 173);
    EXPECT_TRUE(ride.seconds(8, riding(190, 90)).empty());
    // Four good seconds have already served the new wait, so these eight add 8 × 3 W to 173 and
    // reach 197; the next one completes 200 and ends the protection.
    EXPECT_EQ(ride.state().target, 197);
    EXPECT_EQ(ride.second(riding(195, 90)), Notices{Notice::spiralOff()});
    EXPECT_EQ(ride.state().target, 200);
    EXPECT_FALSE(ride.state().spiral);
}

TEST(Spiral, FullTargetAtTheFourteenthGoodSecond)
{
    Ride ride({ergStep(0, 600, 200)});
    ride.seconds(5, riding(200, 50));
    EXPECT_TRUE(ride.seconds(13, riding(190, 90)).empty());
    EXPECT_EQ(ride.second(riding(190, 90)), Notices{Notice::spiralOff()});
}

TEST(Spiral, RecoveryWithoutWatchedCadenceNeedsPower)
{
    Ride ride({ergStep(0, 600, 200)});
    ride.seconds(10, riding(150, std::nullopt));
    ASSERT_TRUE(ride.state().spiral);
    // Power is judged against the unprotected target: 150 W stays low.
    ride.seconds(20, riding(150, std::nullopt));
    // Against the cut target 150 W would pass, as 80 % of 170 is 136, and the target would climb
    // while the rider is still too weak for 200 W.
    EXPECT_EQ(ride.state().target, 170);
    EXPECT_EQ(ride.seconds(14, riding(165, std::nullopt)), Notices{Notice::spiralOff()});
}

TEST(Spiral, OtherStepsKeepTheFactorAndTheEndClearsIt)
{
    Ride ride({ergStep(0, 10, 200), freeStep(1, 10), ergStep(2, 10, 0), ergStep(3, 20, 300)});
    ride.seconds(5, riding(100, 50));
    ASSERT_TRUE(ride.state().spiral);
    ride.seconds(5, riding(100, 50));
    // Free and zero-watt steps neither count nor recover.
    ride.seconds(20, riding(100, 50));
    EXPECT_TRUE(ride.state().spiral);
    EXPECT_EQ(ride.state().step, 3);
    // The factor of 0.85 outlives the two unprotected steps and applies to the new target: 300 ×
    // 0.85 = 255.
    EXPECT_EQ(ride.state().target, 255);
    // Past the last step the protection ends before the ride is done.
    EXPECT_EQ(ride.player.skip(ride.t), (Notices{Notice::spiralOff(), Notice::done()}));
    EXPECT_FALSE(ride.state().spiral);
}

TEST(Spiral, CountersRestartOnAnUnprotectedStep)
{
    Ride ride({ergStep(0, 3, 200), freeStep(1, 1), ergStep(2, 60, 200)});
    ride.seconds(3, riding(200, 50));
    ride.second(riding(100, 50)); // the free step clears the count
    // Without the reset, three low seconds before the free step and two after it would already
    // make five.
    EXPECT_TRUE(ride.seconds(4, riding(200, 50)).empty());
    EXPECT_EQ(ride.second(riding(200, 50)), Notices{Notice::spiralOn()});
}

// ---- cadence alerts ---------------------------------------------------------------------

ProgramStep cadenceStep(std::optional<double> lo, std::optional<double> hi)
{
    auto s = ergStep(0, 600, 200);
    s.cadence_lo = lo;
    s.cadence_hi = hi;
    return s;
}

TEST(CadenceAlerts, LowAlertRepeatsAndCadenceComesBack)
{
    Ride ride({cadenceStep(85, 95)});
    // 84 rpm is within 2 of the lower bound and stays silent; 82 is outside, and its fifth second
    // raises the alert.
    EXPECT_TRUE(ride.seconds(30, riding(200, 84)).empty());
    EXPECT_TRUE(ride.seconds(4, riding(200, 82)).empty());
    EXPECT_EQ(ride.second(riding(200, 82)), (Notices{Notice::cadenceLow(85, 95)}));
    // While cadence stays out of range, the alert repeats on the 15th second after the last one.
    EXPECT_TRUE(ride.seconds(14, riding(200, 82)).empty());
    EXPECT_EQ(ride.second(riding(200, 82)), (Notices{Notice::cadenceLow(85, 95)}));
    // A reading without cadence changes nothing.
    EXPECT_TRUE(ride.seconds(7, riding(200, std::nullopt)).empty());
    EXPECT_TRUE(ride.seconds(14, riding(200, 82)).empty());
    // The repeat interval runs on when cadence jumps from too low to too high: 14 seconds at 82
    // and one at 99 make the next alert due, and it names the side cadence is on now.
    EXPECT_EQ(ride.second(riding(200, 99)), (Notices{Notice::cadenceHigh(85, 95)}));
    EXPECT_TRUE(ride.seconds(2, riding(200, 90)).empty());
    EXPECT_EQ(ride.second(riding(200, 90)), Notices{Notice::cadenceBack()});
    EXPECT_TRUE(ride.seconds(30, riding(200, 90)).empty());
}

TEST(CadenceAlerts, BackNeedsThreeSecondsInARow)
{
    Ride ride({cadenceStep(85, 95)});
    ride.seconds(5, riding(200, 70));
    ride.seconds(2, riding(200, 90));
    ride.second(riding(200, 70));
    EXPECT_TRUE(ride.seconds(2, riding(200, 90)).empty());
    EXPECT_EQ(ride.second(riding(200, 90)), Notices{Notice::cadenceBack()});
}

TEST(CadenceAlerts, OnlyAnUpperBound)
{
    Ride ride({cadenceStep(std::nullopt, 100)});
    EXPECT_TRUE(ride.seconds(10, riding(200, 102)).empty());
    EXPECT_TRUE(ride.seconds(4, riding(200, 103)).empty());
    EXPECT_EQ(ride.second(riding(200, 103)), (Notices{Notice::cadenceHigh(std::nullopt, 100)}));
}

TEST(CadenceAlerts, BoundsRoundHalvesAwayFromZero)
{
    Ride ride({cadenceStep(84.5, 95.5)});
    EXPECT_EQ(ride.seconds(5, riding(200, 60)), (Notices{Notice::cadenceLow(85, 96)}));
    Ride negative({cadenceStep(-0.5, std::nullopt)});
    // Keeps -10 rpm from tripping the spiral protection as well; cadence alerts come even with
    // this switch off.
    negative.player.setWatchCadence(false);
    EXPECT_EQ(negative.seconds(5, riding(200, -10)), (Notices{Notice::cadenceLow(-1, std::nullopt)}));
}

TEST(CadenceAlerts, PauseAndStepChangeClearThem)
{
    auto a = cadenceStep(85, 95);
    auto b = cadenceStep(85, 95);
    b.index = 1;
    Ride ride({a, b});
    ride.seconds(4, riding(200, 70));
    ride.player.pause(ride.t);
    ride.player.resume(ride.t);
    EXPECT_TRUE(ride.seconds(4, riding(200, 70)).empty());
    ride.player.skip(ride.t);
    EXPECT_TRUE(ride.seconds(4, riding(200, 70)).empty());
    EXPECT_EQ(ride.second(riding(200, 70)), (Notices{Notice::cadenceLow(85, 95)}));
}

// ---- ramp failure -------------------------------------------------------------------------

ProgramStep rampTestStep(std::int64_t index, std::int64_t watts)
{
    auto s = ergStep(index, 60, watts);
    // A failure ends the whole run of flagged steps, not just the one being ridden.
    s.ramp_failure = true;
    return s;
}

TEST(RampFailure, EndsTheRampAfterFifteenFailingSeconds)
{
    Ride ride({ergStep(0, 60, 150), rampTestStep(1, 300), rampTestStep(2, 320), freeStep(3, 300)});
    ride.seconds(60, riding(150));
    // 250 W is above 70 % of the 300 W target, which is 210 W, and does not count; the 200 W that
    // follows does. The failing seconds are then 10 + 4 + 1 = 15.
    ride.seconds(2, riding(250));
    EXPECT_TRUE(ride.seconds(10, riding(200)).empty());
    // Seconds without power neither advance nor clear the count.
    EXPECT_TRUE(ride.seconds(3, riding(std::nullopt, 80)).empty());
    EXPECT_TRUE(ride.seconds(4, riding(200)).empty());
    const auto failAt = ride.t;
    EXPECT_EQ(ride.second(riding(200)), (Notices{Notice::rampFailed(1), Notice::step(3)}));
    EXPECT_EQ(ride.state().step, 3);
    ASSERT_EQ(ride.player.laps().size(), 2u);
    // The lap closes at the end of the failing second, hence failAt + 1000.
    EXPECT_EQ(ride.player.laps()[1], (FitLap{kT0 + 60'000, failAt + 1000, 1, LapTrigger::manual}));
}

TEST(RampFailure, PowerAtTheLimitClearsTheCount)
{
    Ride ride({rampTestStep(0, 300), freeStep(1, 60)});
    ride.seconds(14, riding(200));
    ride.second(riding(210));
    EXPECT_TRUE(ride.seconds(14, riding(200)).empty());
    EXPECT_EQ(ride.second(riding(200)), (Notices{Notice::rampFailed(0), Notice::step(1)}));
}

TEST(RampFailure, LastRampStepEndsTheProgram)
{
    Ride ride({rampTestStep(0, 300)});
    EXPECT_EQ(ride.seconds(15, riding(100)), (Notices{Notice::rampFailed(0), Notice::done()}));
    EXPECT_EQ(ride.state().step, 1);
}

TEST(RampFailure, JudgesTheRampTargetOfTheSecond)
{
    auto ramp = rampStep(0, 100, 200, 400);
    ramp.ramp_failure = true;
    Ride ride({ramp, freeStep(1, 60)});
    // Second k is commanded 200 + 2 (k - 1) W; 155 W fails from 222 W on
    // (0.7 × 222 = 155.4), that is from the 12th second.
    EXPECT_TRUE(ride.seconds(14, riding(155)).empty());
    // After a second is played the state already holds the target of the next: second 15 asks for
    // 200 + 2 × 14 = 228. Failure is judged by the target a second was ridden at, so seconds 12 to
    // 26 make up the 15.
    EXPECT_EQ(ride.state().target, 228);
    EXPECT_TRUE(ride.seconds(11, riding(155)).empty());
    EXPECT_EQ(ride.second(riding(155)), (Notices{Notice::rampFailed(0), Notice::step(1)}));
}

TEST(RampFailure, SpiralDoesNotWatchRampSteps)
{
    Ride ride({rampTestStep(0, 300), freeStep(1, 60)});
    // 290 W is above the 210 W limit, so the ramp does not fail, and 14 seconds at 40 rpm are well
    // past the five that would cut an unflagged erg step.
    EXPECT_TRUE(ride.seconds(14, riding(290, 40)).empty());
    EXPECT_FALSE(ride.state().spiral);
}

// ---- order of notices in one second -----------------------------------------------------

TEST(NoticeOrder, ResumeThenSpiral)
{
    Ride ride({ergStep(0, 60, 200)});
    ride.seconds(2, riding(200, 90));
    // The stopped seconds count as low cadence for the protection.
    ride.seconds(5, stopped());
    ASSERT_EQ(ride.state().status, PlayerStatus::autopaused);
    EXPECT_EQ(ride.state().stepElapsed, 2);
    // Auto-pause leaves the low-cadence count standing, so one more second at 50 rpm is enough; a
    // fresh count would need five.
    EXPECT_EQ(ride.second(riding(200, 50)), (Notices{Notice::resume(), Notice::spiralOn()}));
}

TEST(NoticeOrder, SpiralThenCadenceThenStep)
{
    // Five seconds are at once the length of this step, the wait for the spiral cut and the wait
    // for the cadence alert, so all three notices fall in the same second.
    auto first = ergStep(0, 5, 200);
    first.cadence_lo = 85;
    Ride ride({first, ergStep(1, 60, 200)});
    EXPECT_TRUE(ride.seconds(4, riding(200, 50)).empty());
    EXPECT_EQ(ride.second(riding(200, 50)),
              (Notices{Notice::spiralOn(), Notice::cadenceLow(85, std::nullopt), Notice::step(1)}));
}

TEST(NoticeOrder, SpiralOffBeforeDoneAtTheEnd)
{
    Ride ride({ergStep(0, 5, 200)});
    // The cut comes in the very second that ends the program, so it is switched on and off again
    // before the ride is done.
    EXPECT_EQ(ride.seconds(5, riding(200, 50)), (Notices{Notice::spiralOn(), Notice::spiralOff(), Notice::done()}));
}

} // namespace
} // namespace taldo::core
