/*
 * Checks the sound of each beeper tone and the calls the beeper makes on its output. Synthesis is
 * tested without an output: a tone's notes and gap go into a sequence whose samples are then
 * measured for length, pitch, envelope and silence. Playback runs against a recording sink that
 * logs calls and keeps the buffers it is handed. The output is opened by the first tone, stays
 * open between tones, and is closed by a stop or a change of outputs, after which the next tone
 * opens it again.
 */
#include "app/screens/workout/ToneBeeper.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace taldo::app;
using Tone = Beeper::Tone;

namespace {

// Records what the beeper asks of the output.
struct RecordingSink final : ToneSink {
    bool available = true;
    bool opened = false;
    int opens = 0;
    int stops = 0;
    int closes = 0;
    // Keeps the shared pointers themselves, so a test can tell a reused buffer from an equal copy.
    std::vector<std::shared_ptr<const std::vector<float>>> started;
    std::vector<std::string> calls;

    bool open() override
    {
        // Counted before the outcome is known, so failed attempts show up too.
        ++opens;
        calls.push_back("open");
        opened = available;
        return opened;
    }
    bool isOpen() const override { return opened; }
    void start(std::shared_ptr<const std::vector<float>> samples) override
    {
        calls.push_back("start");
        started.push_back(std::move(samples));
    }
    void stop() override
    {
        ++stops;
        calls.push_back("stop");
    }
    void close() override
    {
        ++closes;
        opened = false;
        calls.push_back("close");
    }
};

struct BeeperFixture : ::testing::Test {
    // The beeper owns the sink through its unique_ptr, and this raw pointer only observes it. It
    // has to be declared first, because members are initialised in declaration order and the
    // beeper is built from it.
    RecordingSink *sink = new RecordingSink;
    ToneBeeper beeper{std::unique_ptr<ToneSink>(sink)};
};

// Upward zero crossings of one note's samples.
int risingCrossings(const std::vector<float> &samples, std::size_t from, std::size_t count)
{
    // Zero counts as the upper side, so a note that begins at zero and rises does not count its
    // own start. Beginning at from + 1 keeps the look-back inside the note.
    int crossings = 0;
    for (std::size_t i = from + 1; i < from + count; ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    return crossings;
}

} // namespace

TEST(Beeper, TonesHaveTheirLengthsNotesAndGaps)
{
    struct Case {
        Tone tone;
        std::size_t samples;
        std::size_t noteFrames;
        std::size_t gapFrames;
        double hz;
    };
    // Lengths are in frames at 44100 Hz, and the gap lies between notes only: the done tone is
    // 6615 + 3528 + 6615 = 16758.
    const Case cases[] = {
        {Tone::countdown, 5292, 5292, 0, 880},      {Tone::step, 13230, 13230, 0, 1320},
        {Tone::done, 16758, 6615, 3528, 1320},      {Tone::cadenceAlert, 11466, 4410, 2646, 660},
        {Tone::cadenceBack, 5292, 5292, 0, 880},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tone));
        const auto samples = ToneBeeper::sequence(ToneBeeper::notes(c.tone), ToneBeeper::gap(c.tone), 44100);
        ASSERT_TRUE(samples);
        ASSERT_EQ(samples->size(), c.samples);
        const std::size_t noteCount = ToneBeeper::notes(c.tone).size();
        for (std::size_t n = 0; n < noteCount; ++n) {
            const std::size_t start = n * (c.noteFrames + c.gapFrames);
            EXPECT_EQ((*samples)[start], 0.0F) << "note " << n << " starts at zero";
            // The note's pitch: one rising crossing a cycle, give or take the last.
            const double seconds = static_cast<double>(c.noteFrames) / 44100;
            // For the countdown, 5292 frames are 0.12 s, and 880 Hz gives 105.6 expected
            // crossings.
            EXPECT_NEAR(risingCrossings(*samples, start, c.noteFrames), c.hz * seconds, 1.0);
            // 5 ms ramps: 220.5 frames, never above the envelope, full height in between.
            for (std::size_t j = 0; j < 220; ++j) {
                EXPECT_LE(std::abs((*samples)[start + j]), 0.9 * static_cast<double>(j) / 220.5 + 1e-6);
                // Measured back from the end with j + 1, since the last frame need not be zero,
                // just within one ramp step of it, about 0.004.
                EXPECT_LE(std::abs((*samples)[start + c.noteFrames - 1 - j]),
                          0.9 * static_cast<double>(j + 1) / 220.5 + 1e-6);
            }
            float peak = 0;
            // Leaves out both ramps. The bound is written as a sum because subtracting from an
            // unsigned count could wrap around.
            for (std::size_t j = 221; j + 221 < c.noteFrames; ++j)
                peak = std::max(peak, std::abs((*samples)[start + j]));
            EXPECT_NEAR(peak, 0.9, 0.01);
            if (n + 1 < noteCount) {
                for (std::size_t j = 0; j < c.gapFrames; ++j)
                    ASSERT_EQ((*samples)[start + c.noteFrames + j], 0.0F) << "gap frame " << j;
            }
        }
    }
}

TEST(Beeper, SequenceRefusesWhatIsNoSound)
{
    // NaN fails every ordered comparison, so a check such as "length <= 0" would let it through. A
    // length of 1e9 s would ask for about 4.4e13 samples. The NaN gap is tried with two notes,
    // where a gap is really used.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ToneBeeper::sequence({}, 0, 44100));
    EXPECT_FALSE(ToneBeeper::sequence({{880, 0}}, 0, 44100));
    EXPECT_FALSE(ToneBeeper::sequence({{880, -1}}, 0, 44100));
    EXPECT_FALSE(ToneBeeper::sequence({{880, nan}}, 0, 44100));
    EXPECT_FALSE(ToneBeeper::sequence({{880, 0.1}, {880, 0.1}}, nan, 44100));
    EXPECT_FALSE(ToneBeeper::sequence({{880, 1e9}}, 0, 44100));
    EXPECT_FALSE(ToneBeeper::sequence({{nan, 0.1}}, 0, 44100));
}

TEST_F(BeeperFixture, CadenceBackSoundsLikeTheCountdown)
{
    EXPECT_EQ(*beeper.buffer(Tone::cadenceBack), *beeper.buffer(Tone::countdown));
}

TEST_F(BeeperFixture, EachToneIsMadeOnceAndCutsOffTheOneSounding)
{
    beeper.play(Tone::step);
    beeper.play(Tone::countdown);
    beeper.play(Tone::step);
    EXPECT_EQ(sink->opens, 1);
    // Each tone stops the output before it starts, the first one included, so tones never overlap
    // or queue.
    EXPECT_EQ((std::vector<std::string>{"open", "stop", "start", "stop", "start", "stop", "start"}), sink->calls);
    ASSERT_EQ(sink->started.size(), 3U);
    EXPECT_EQ(sink->started[0], sink->started[2]) << "the step tone is synthesised once";
    EXPECT_EQ(sink->started[1]->size(), 5292U);
}

TEST_F(BeeperFixture, ChangedOutputsCloseAndTheNextToneOpensAgain)
{
    beeper.play(Tone::done);
    sink->onOutputsChanged();
    EXPECT_EQ(sink->closes, 1);
    EXPECT_EQ(sink->started.size(), 1U) << "nothing restarts on the change itself";
    beeper.play(Tone::done);
    EXPECT_EQ(sink->opens, 2);
    EXPECT_EQ(sink->started.size(), 2U);
    // Stopping also closes the output, which raises the count from 1 to 2.
    beeper.stop();
    EXPECT_EQ(sink->closes, 2);
}

TEST_F(BeeperFixture, NoOutputIsSilenceAndTheNextToneTriesAgain)
{
    sink->available = false;
    beeper.play(Tone::cadenceAlert);
    EXPECT_TRUE(sink->started.empty());
    sink->available = true;
    beeper.play(Tone::cadenceAlert);
    // A failed open is not remembered: the next tone tries again. The tone that met no output is
    // dropped, so just one start is recorded.
    EXPECT_EQ(sink->opens, 2);
    ASSERT_EQ(sink->started.size(), 1U);
    EXPECT_EQ(sink->started[0]->size(), 11466U);
}
