/*
 * Feeds hand-built player snapshots to RideCues and checks what comes out: the tones handed to the
 * beeper and the overlay read from countdown(). The fixture attaches a three-step program first,
 * and each receive() call is judged against the snapshots before it, so the order of calls within
 * a test matters. Time stands still until a test advances the manual clock, and the event loop
 * must then be pumped before an expired overlay disappears. The rule that turns remaining time
 * into a countdown number is also checked alone, as a table.
 */
#include "app/session/RideCues.h"

#include "runtime/ManualClock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using Tone = Beeper::Tone;

// Keeps tones in the order they were played, so tests can check the sequence as well as the
// number, and counts stops separately.
class RecordingBeeper final : public Beeper {
public:
    void play(Tone tone) override { tones.push_back(tone); }
    void stop() override { ++stops; }
    std::vector<Tone> tones;
    int stops = 0;
};

// Builds both the steps inside a snapshot and those in the expected overlays, so the comparisons
// hold by value.
core::ProgramStep step(std::int64_t index)
{
    core::ProgramStep s;
    s.index = index;
    s.kind = "steady";
    s.duration_s = 60;
    return s;
}

core::TrainerProgram program(std::size_t steps, std::optional<double> countdown = std::nullopt)
{
    core::TrainerProgram p;
    p.kind = "structured";
    for (std::size_t i = 0; i < steps; ++i)
        p.steps.push_back(step(static_cast<std::int64_t>(i)));
    // Without a value the key stays absent, and the countdown then runs at 3, 2 and 1 seconds.
    if (countdown)
        p.rules["countdown_s"] = *countdown;
    return p;
}

// A running player in step `k` of a three-step workout with `remaining` seconds left.
session::Snapshot running(std::int64_t k, std::optional<std::int64_t> remaining, std::uint64_t seq = 0,
                          std::optional<core::Notice> notice = std::nullopt)
{
    session::Snapshot s;
    s.player.status = core::PlayerStatus::running;
    s.player.step = k;
    s.remaining = remaining;
    // Steps 0 to 2 exist. With k = 3 the snapshot has neither a current nor a next step, which
    // stands for the open-ended part after the workout.
    if (k < 3)
        s.current = step(k);
    // Step 2 has no next step, which is why its countdown has no number to show.
    if (k + 1 < 3)
        s.next = step(k + 1);
    // A repeated number marks the same notice still standing in a later snapshot; a new number
    // marks a new notice.
    s.noticeSeq = seq;
    s.lastNotice = notice;
    return s;
}

class Cues : public ::testing::Test {
protected:
    Cues() { cues.attach(program(3)); }
    // The overlay's clearing task ends before the clock goes.
    ~Cues() override
    {
        cues.detach();
        pump();
    }
    void pump()
    {
        // Several rounds, so that work queued while one round runs is still handled by a later
        // one.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The order of these members matters: cues is built from the beeper and the clock, so it comes
    // last and is destroyed first.
    runtime::ManualClock clock;
    std::shared_ptr<RecordingBeeper> beeper = std::make_shared<RecordingBeeper>();
    RideCues cues{beeper, clock};
};

TEST(CountdownSeconds, RuleTable)
{
    struct Case {
        double rule;
        std::int64_t remaining;
        std::optional<std::int64_t> seconds;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction of the rule is dropped and the window is capped at 3 s. A rule of 2.9 gives
    // nothing at 3 s left but 2 at 2 s left, and a rule of 5 gives nothing at 4 s left but 3 at 3
    // s left. NaN, negative infinity and rules below one second give no countdown, while infinity
    // and 1e300 behave like the cap.
    for (const Case &c : {Case{0, 1, std::nullopt}, Case{0.5, 1, std::nullopt}, Case{2.9, 3, std::nullopt},
                          Case{2.9, 2, 2}, Case{5, 4, std::nullopt}, Case{5, 3, 3}, Case{5, 1, 1},
                          Case{5, 0, std::nullopt}, Case{10, 3, 3}, Case{10, 4, std::nullopt}, Case{nan, 1, std::nullopt},
                          Case{inf, 3, 3}, Case{inf, 4, std::nullopt}, Case{-inf, 1, std::nullopt}, Case{1e300, 2, 2}}) {
        core::LiveRules rules;
        rules.countdown_s = c.rule;
        EXPECT_EQ(RideCues::countdownSeconds(running(0, c.remaining), rules), c.seconds)
            << c.rule << " with " << c.remaining << " s left";
    }
    core::LiveRules rules;
    // Two seconds left, but a player that is not running has no countdown.
    session::Snapshot paused = running(0, 2);
    paused.player.status = core::PlayerStatus::paused;
    EXPECT_EQ(RideCues::countdownSeconds(paused, rules), std::nullopt);
}

TEST_F(Cues, CountsDownEachSecondOnceThenEntersTheNextStep)
{
    cues.receive(running(0, 10), true);
    EXPECT_EQ(cues.countdown(), Countdown::entered(step(0))) << "the first running snapshot shows its step";
    EXPECT_TRUE(beeper->tones.empty()) << "and plays no step tone";
    cues.receive(running(0, 4), true);
    EXPECT_EQ(cues.countdown(), Countdown::entered(step(0)));
    // Several snapshots can fall within one second: these five show three different numbers and
    // must beep three times, not five.
    for (std::int64_t left : {3, 3, 2, 2, 1}) {
        cues.receive(running(0, left), true);
        EXPECT_EQ(cues.countdown(), Countdown::number(left, step(1)));
    }
    EXPECT_EQ(beeper->tones, std::vector<Tone>(3, Tone::countdown)) << "one beep per second";
    cues.receive(running(1, 60), true);
    EXPECT_EQ(cues.countdown(), Countdown::entered(step(1)));
    EXPECT_EQ(beeper->tones.back(), Tone::step);
    // The overlay lasts 2 s from entering the step: it is still there at 1999 ms and gone at 2000
    // ms.
    clock.advance(1999ms);
    pump();
    EXPECT_TRUE(cues.countdown());
    clock.advance(1ms);
    pump();
    EXPECT_FALSE(cues.countdown());
}

TEST_F(Cues, NumberClearedWhenTheWindowEndsWithoutAStepChange)
{
    cues.receive(running(0, 2), true);
    EXPECT_EQ(cues.countdown(), Countdown::number(2, step(1)));
    QSignalSpy changed(&cues, &RideCues::countdownChanged);
    // Zero seconds left is outside the window although the step is the same, so the number goes,
    // with a single change signal.
    cues.receive(running(0, 0), true);
    EXPECT_FALSE(cues.countdown());
    EXPECT_EQ(changed.count(), 1);
}

// The last step's countdown beeps but shows no number; the open-ended part
// that follows plays the done tone and shows the extra overlay for 2 s.
TEST_F(Cues, IntoTheOpenEndedPart)
{
    cues.receive(running(2, 30), true);
    cues.receive(running(2, 1), true);
    // The clock has not moved since the step was entered, so its overlay still stands; the beep
    // did not replace it.
    EXPECT_EQ(cues.countdown(), Countdown::entered(step(2)));
    EXPECT_EQ(beeper->tones, std::vector<Tone>{Tone::countdown});
    cues.receive(running(3, std::nullopt), true);
    EXPECT_EQ(cues.countdown(), Countdown::extra());
    EXPECT_EQ(beeper->tones.back(), Tone::done);
    clock.advance(2s);
    pump();
    EXPECT_FALSE(cues.countdown());
}

// A short step entered within its own countdown window shows the number at
// once; the newer overlay also stops the old clearing task.
TEST_F(Cues, ShortStepShowsTheNumberAtOnce)
{
    cues.receive(running(0, 10), true);
    // The first overlay is due to end at 2000 ms. The number appears at 1500 ms, and the next
    // advance reaches 2500 ms, past that old deadline.
    clock.advance(1500ms);
    cues.receive(running(1, 3), true);
    EXPECT_EQ(cues.countdown(), Countdown::number(3, step(2)));
    clock.advance(1s);
    pump();
    EXPECT_EQ(cues.countdown(), Countdown::number(3, step(2))) << "the first overlay's task does not clear a number";
}

TEST_F(Cues, CadenceNoticeWaitsForTheCountdown)
{
    cues.receive(running(0, 10, 1), true);
    // Notice 2 arrives inside the countdown, so it is held back while the seconds beep.
    cues.receive(running(0, 3, 2, core::Notice::cadenceLow(80, 90)), true);
    cues.receive(running(0, 3, 2, core::Notice::cadenceLow(80, 90)), true);
    EXPECT_EQ(beeper->tones, std::vector<Tone>{Tone::countdown});
    cues.receive(running(0, 2, 2, core::Notice::cadenceLow(80, 90)), true);
    cues.receive(running(0, 1, 2, core::Notice::cadenceLow(80, 90)), true);
    EXPECT_EQ(beeper->tones, std::vector<Tone>(3, Tone::countdown));

    // A step change comes first: only the step tone.
    cues.receive(running(1, 60, 2, core::Notice::cadenceLow(80, 90)), true);
    // The held notice does not sound a second later either: the step change dropped it.
    cues.receive(running(1, 59, 2, core::Notice::cadenceLow(80, 90)), true);
    EXPECT_EQ(beeper->tones, (std::vector<Tone>{Tone::countdown, Tone::countdown, Tone::countdown, Tone::step}));

    // The countdown ends without a step change: the notice sounds then.
    cues.receive(running(1, 2, 3, core::Notice::cadenceHigh(80, 90)), true);
    // The notice number is unchanged since the previous snapshot, so this tone is the one held
    // back during the countdown.
    cues.receive(running(1, 0, 3, core::Notice::cadenceHigh(80, 90)), true);
    EXPECT_EQ(beeper->tones.back(), Tone::cadenceAlert);
    cues.receive(running(1, 50, 4, core::Notice::cadenceBack()), true);
    EXPECT_EQ(beeper->tones.back(), Tone::cadenceBack);
    const auto count = beeper->tones.size();
    cues.receive(running(1, 49, 5, core::Notice::step(1)), true);
    EXPECT_EQ(beeper->tones.size(), count) << "other notices are silent";
}

TEST_F(Cues, NoticesWhileSilentOrPausedNeverSound)
{
    cues.receive(running(0, 30, 0), true);
    cues.receive(running(0, 29, 1, core::Notice::cadenceLow(80, 90)), false);
    // Sound is on again, but notice 1 was already seen while it was off, so it is not played late.
    // The same goes for notice 2, first seen while paused.
    cues.receive(running(0, 28, 1, core::Notice::cadenceLow(80, 90)), true);
    session::Snapshot paused = running(0, 28, 2, core::Notice::cadenceHigh(80, 90));
    paused.player.status = core::PlayerStatus::paused;
    cues.receive(paused, true);
    cues.receive(running(0, 27, 2, core::Notice::cadenceHigh(80, 90)), true);
    // Three seconds left would beep, but sound is off for this snapshot.
    cues.receive(running(0, 3, 2, core::Notice::cadenceHigh(80, 90)), false);
    EXPECT_TRUE(beeper->tones.empty());
}

// Right after attaching, the first snapshot's notice counts as new: a
// resumed ride's cadence notice sounds.
TEST_F(Cues, FirstNoticeAfterAttachingSounds)
{
    cues.receive(running(1, 30, 7, core::Notice::cadenceLow(80, 90)), true);
    EXPECT_EQ(beeper->tones, std::vector<Tone>{Tone::cadenceAlert});
    // Detaching removes the overlay at once, without waiting for the clock, and stops the beeper.
    cues.detach();
    EXPECT_FALSE(cues.countdown());
    EXPECT_EQ(beeper->stops, 1);
    cues.attach(program(3));
    // Attaching again forgets the last notice number, so the same notice 7 sounds a second time.
    cues.receive(running(1, 30, 7, core::Notice::cadenceLow(80, 90)), true);
    EXPECT_EQ(beeper->tones.size(), 2u);
}

TEST_F(Cues, ProgramRulesDecideTheCountdown)
{
    // Attaching replaces the fixture's program without a detach in between. A rule of 0.5 leaves
    // no whole second to count.
    cues.attach(program(3, 0.5));
    cues.receive(running(0, 1), true);
    EXPECT_TRUE(beeper->tones.empty());
    EXPECT_EQ(cues.countdown(), Countdown::entered(step(0)));
    cues.attach(program(3, 2.9));
    // With 2.9 the window starts at 2 s, so of these two snapshots only the second beeps.
    cues.receive(running(0, 3), true);
    cues.receive(running(0, 2), true);
    EXPECT_EQ(cues.countdown(), Countdown::number(2, step(1)));
    EXPECT_EQ(beeper->tones, std::vector<Tone>{Tone::countdown});
    cues.testSound();
    EXPECT_EQ(beeper->tones.size(), 2u);
}

} // namespace
} // namespace taldo::app::test
