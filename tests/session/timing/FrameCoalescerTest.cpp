/*
 * Checks how pushed values are thinned to at most one per display frame, first with frames sent by
 * hand and then with a timer on virtual time. A push only replaces the waiting value; a frame
 * moves it to the output with its push time and frame time. The output in turn keeps just the
 * newest undelivered frame. Work runs on the executor, so the helpers run pending tasks after each
 * step, and a coalescer is cancelled before its frame source goes away.
 */
#include "session/FrameCoalescer.h"
#include "session/TimerFrameClock.h"

#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taldo::session {
namespace {

using namespace std::chrono_literals;
using Frame = CoalescedFrame<std::string>;

runtime::MonotonicTime at(int ms) { return runtime::MonotonicTime{std::chrono::milliseconds(ms)}; }

// Frames sent by the test.
class TestFrames final : public FrameClock {
public:
    // Each call makes a new channel and replaces the sender, so frame() and end() reach only the
    // latest reader.
    runtime::Channel<runtime::MonotonicTime> frames() override
    {
        auto [sender, channel] = runtime::Channel<runtime::MonotonicTime>::make();
        m_sender = std::move(sender);
        return std::move(channel);
    }
    void frame(int ms)
    {
        // Sending only queues the time; running the pending tasks lets the coalescer handle the
        // frame before the test goes on.
        m_sender.send(at(ms));
        runtime::runPending();
    }
    void end()
    {
        m_sender.finish();
        runtime::runPending();
    }

private:
    runtime::Sender<runtime::MonotonicTime> m_sender;
};

struct Fixture {
    TestFrames frames;
    // Built from frames, so it must stay declared after it; it is then also destroyed first.
    FrameCoalescer<std::string> coalescer{frames};

    ~Fixture()
    {
        coalescer.cancel();
        runtime::runPending(); // the frame task ends
    }
    // Blocks until the output gives a frame or ends. With nothing delivered and the output still
    // open it would have nothing to return.
    std::optional<Frame> next() { return runtime::syncWait(coalescer.output().next()); }
};

TEST(FrameCoalescer, DeliversTheNewestPushOncePerFrame)
{
    Fixture f;
    f.coalescer.push("a", at(1));
    f.coalescer.push("b", at(2));
    f.coalescer.push("c", at(3));
    f.frames.frame(16);
    EXPECT_EQ(f.next(), (Frame{"c", at(3), at(16)}));
    f.frames.frame(33); // nothing new: nothing delivered
    f.coalescer.push("d", at(40));
    f.frames.frame(50);
    // The frame at 33 left nothing behind: had it repeated "c", that would be read here instead of
    // "d".
    EXPECT_EQ(f.next(), (Frame{"d", at(40), at(50)}));
}

TEST(FrameCoalescer, PushAfterAFrameWaitsForTheNextOne)
{
    Fixture f;
    f.coalescer.push("a", at(1));
    f.frames.frame(16);
    f.coalescer.push("b", at(17));
    EXPECT_EQ(f.next(), (Frame{"a", at(1), at(16)}));
    f.frames.frame(33);
    EXPECT_EQ(f.next(), (Frame{"b", at(17), at(33)}));
}

TEST(FrameCoalescer, SlowReaderGetsOnlyTheNewestFrame)
{
    Fixture f;
    // Values are pushed at 15, 31 and 47 ms with frames at 16, 32 and 48, and none is read in
    // between. Only the last pair remains for the reader.
    for (int i = 1; i <= 3; ++i) {
        f.coalescer.push("v" + std::to_string(i), at(16 * i - 1));
        f.frames.frame(16 * i);
    }
    EXPECT_EQ(f.next(), (Frame{"v3", at(47), at(48)}));
    f.frames.end();
    EXPECT_EQ(f.next(), std::nullopt);
}

TEST(FrameCoalescer, CancelEndsTheOutputAndLaterPushesAreNotDelivered)
{
    Fixture f;
    f.coalescer.cancel();
    runtime::runPending();
    f.coalescer.push("late", at(5));
    EXPECT_EQ(f.next(), std::nullopt);
}

TEST(FrameCoalescer, EndOfFramesEndsTheOutputWithAValueWaiting)
{
    Fixture f;
    f.coalescer.push("kept", at(5));
    f.frames.end();
    // The waiting value is dropped and not flushed, because no frame came to carry it.
    EXPECT_EQ(f.next(), std::nullopt);
}

TEST(TimerFrameClock, SixtyFramesASecondUntilTheReaderGoes)
{
    runtime::ManualClock clock;
    TimerFrameClock frames(clock);
    std::vector<runtime::MonotonicTime> seen;
    auto reader = [&](runtime::Channel<runtime::MonotonicTime> given) -> QCoro::Task<> {
        // A coroutine's parameter lives as long as its frame, which task still holds after the
        // body ends. Moving the channel into a local closes it as soon as 60 frames are seen.
        auto channel = std::move(given); // dropped when the reader is done
        while (seen.size() < 60)
            if (auto frame = co_await channel.next())
                seen.push_back(*frame);
    };
    auto task = reader(frames.frames());
    // Sixty periods make 1000.00002 ms, so only 59 frames fit in the first second and the next
    // millisecond brings the last.
    clock.advance(1s); // 60 periods of 16.666667 ms end just after the second
    EXPECT_EQ(seen.size(), 59u);
    clock.advance(1ms);
    ASSERT_EQ(seen.size(), 60u);
    EXPECT_EQ(seen.front(), runtime::MonotonicTime{TimerFrameClock::sixtyHertz});
    EXPECT_EQ(seen.back(), runtime::MonotonicTime{60 * TimerFrameClock::sixtyHertz});
    // Runs pending work without moving time, so the frame source can see that its reader has gone
    // and end its sleep.
    clock.advance(0s);
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

TEST(TimerFrameClock, DrivesACoalescer)
{
    runtime::ManualClock clock;
    TimerFrameClock frames(clock);
    FrameCoalescer<int> coalescer(frames);
    coalescer.push(7, clock.now());
    // One period fits in 20 ms, as the second ends at about 33.3 ms, so the value carries the
    // first frame's time.
    clock.advance(20ms);
    const auto frame = runtime::syncWait(coalescer.output().next());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->value, 7);
    EXPECT_EQ(frame->frame, runtime::MonotonicTime{TimerFrameClock::sixtyHertz});
    coalescer.cancel();
    clock.advance(0s);
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

} // namespace
} // namespace taldo::session
