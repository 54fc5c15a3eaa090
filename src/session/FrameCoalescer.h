#pragma once

#include "runtime/Channel.h"
#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "session/FrameClock.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace taldo::session {

template <class Value>
struct CoalescedFrame {
    Value value;
    // When the value was pushed.
    runtime::MonotonicTime receivedAt;
    // The display frame that delivered it.
    runtime::MonotonicTime frame;
    friend bool operator==(const CoalescedFrame &, const CoalescedFrame &) = default;
};

// Hands the newest pushed value to one reader at most once per display
// frame: producers push at any time from any thread; at each frame the value
// pushed last since the previous delivery, if any, goes to `output()`, which
// keeps only its newest undelivered element. A value is never delivered
// twice; frames with nothing new deliver nothing.
//
// The frame task runs on the thread that created the coalescer and ends, and
// `output()` with it, when the frames end or on cancel() (or destruction).
// Values pushed after that are kept and never delivered.
template <class Value>
class FrameCoalescer {
public:
    explicit FrameCoalescer(FrameClock &clock)
    {
        auto [sender, channel] = runtime::Channel<CoalescedFrame<Value>>::make(runtime::Buffering::newestOnly());
        m_output = std::move(channel);
        runtime::detach(run(clock.frames(), std::move(sender), m_slot, m_stop.get_token()), "frame coalescer",
                        runtime::lcSession);
    }
    ~FrameCoalescer() { cancel(); }
    FrameCoalescer(const FrameCoalescer &) = delete;
    FrameCoalescer &operator=(const FrameCoalescer &) = delete;

    runtime::Channel<CoalescedFrame<Value>> &output() { return m_output; }

    void push(Value value, runtime::MonotonicTime at)
    {
        std::lock_guard lock(m_slot->mutex);
        m_slot->value = std::move(value);
        m_slot->receivedAt = at;
    }

    void cancel() { m_stop.request_stop(); }

private:
    struct Slot {
        std::mutex mutex;
        std::optional<Value> value;
        std::optional<runtime::MonotonicTime> receivedAt;
    };

    static QCoro::Task<> run(runtime::Channel<runtime::MonotonicTime> frames,
                             runtime::Sender<CoalescedFrame<Value>> output, std::shared_ptr<Slot> slot,
                             std::stop_token stop)
    {
        try {
            while (auto frame = co_await frames.next(stop)) {
                std::optional<Value> value;
                runtime::MonotonicTime receivedAt{};
                {
                    std::lock_guard lock(slot->mutex);
                    if (slot->value && slot->receivedAt) {
                        value = std::exchange(slot->value, std::nullopt);
                        receivedAt = *std::exchange(slot->receivedAt, std::nullopt);
                    }
                }
                if (value)
                    output.send(CoalescedFrame<Value>{std::move(*value), receivedAt, *frame});
            }
        } catch (const runtime::CancelledError &) {
            // cancel(): end the output like the end of the frames.
        }
        output.finish();
    }

    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
    std::stop_source m_stop;
    runtime::Channel<CoalescedFrame<Value>> m_output;
};

} // namespace taldo::session
