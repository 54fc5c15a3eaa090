#pragma once

// A stream of values from any number of producers to one consumer.
//
//   auto [sender, channel] = Channel<Reading>::make(Buffering::newest(256));
//   sender.send(reading);                 // any thread, never waits
//   while (auto r = co_await channel.next(stop)) { ... }   // one consumer
//
// The consumer holds the Channel; producers hold copies of its Sender. The
// channel ends when a producer calls finish() (optionally with an error, which
// next() throws once after the buffered elements), or when the last Sender is
// destroyed. Elements sent before the end are still delivered. When the
// consumer destroys its Channel, every later send() reports `terminated` and
// the termination callback runs: that is how a producer sees its consumer go.
//
// Buffering decides what a slow consumer loses: nothing (unbounded), the
// oldest elements beyond the newest N (counted in dropped()), or all but the
// newest one.

#include "runtime/Wait.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace taldo::runtime {

struct Buffering {
    // 0 means no limit.
    std::size_t limit = 0;

    static constexpr Buffering unbounded() { return {0}; }
    // Keeps the newest `n` undelivered elements (n of at least 1).
    static constexpr Buffering newest(std::size_t n) { return {n < 1 ? 1 : n}; }
    static constexpr Buffering newestOnly() { return {1}; }

    friend bool operator==(Buffering, Buffering) = default;
};

enum class SendResult {
    enqueued,
    // Enqueued, and the oldest undelivered element was dropped to make room.
    droppedOldest,
    // The channel has ended (finished, or its consumer is gone); nothing was sent.
    terminated,
};

template <typename T>
class Sender;

namespace detail {

template <typename T>
struct ChannelState {
    explicit ChannelState(Buffering b) : buffering(b) {}

    std::mutex mutex;
    const Buffering buffering;
    std::deque<T> buffer;
    std::uint64_t dropped = 0;
    bool finished = false;
    bool consumerGone = false;
    std::exception_ptr error;
    WaitNode *consumer = nullptr;
    std::size_t senders = 0;
    std::function<void()> onTermination;
    bool terminated = false;

    // Under the mutex. Returns the callback to run once the mutex is released.
    std::function<void()> terminate()
    {
        terminated = true;
        return std::exchange(onTermination, nullptr);
    }

    void wakeConsumer()
    {
        if (consumer) {
            consumer->settle(WaitNode::woken);
            consumer = nullptr;
        }
    }

    void finish(std::exception_ptr e)
    {
        std::function<void()> callback;
        {
            std::lock_guard lock(mutex);
            if (finished || consumerGone)
                return;
            finished = true;
            error = std::move(e);
            wakeConsumer();
            callback = terminate();
        }
        if (callback)
            callback();
    }
};

} // namespace detail

// The consumer's end. Move-only; one coroutine awaits next() at a time.
template <typename T>
class Channel {
public:
    static std::pair<Sender<T>, Channel<T>> make(Buffering buffering = Buffering::unbounded());

    Channel() = default;
    Channel(Channel &&other) noexcept : state(std::exchange(other.state, nullptr)) {}
    Channel &operator=(Channel &&other) noexcept
    {
        if (this != &other) {
            release();
            state = std::exchange(other.state, nullptr);
        }
        return *this;
    }
    ~Channel() { release(); }

    class NextAwaiter;

    // The next element, or nothing once the channel has ended. Throws the
    // producer's error once, when it finished with one, and CancelledError
    // when `stop` is requested (before or during the wait). Await it at once:
    // `co_await channel.next(stop)`.
    [[nodiscard]] NextAwaiter next(std::stop_token stop = {}) { return NextAwaiter(state.get(), std::move(stop)); }

    // Elements dropped so far by the buffering policy.
    std::uint64_t dropped() const
    {
        if (!state)
            return 0;
        std::lock_guard lock(state->mutex);
        return state->dropped;
    }

    bool isValid() const { return state != nullptr; }

    class NextAwaiter {
    public:
        NextAwaiter(detail::ChannelState<T> *s, std::stop_token t) : state(s), stop(std::move(t)) {}

        bool await_ready() const noexcept { return false; }

        bool await_suspend(std::coroutine_handle<> h)
        {
            if (stop.stop_requested()) {
                cancelledEarly = true;
                return false;
            }
            node.prepare(h);
            {
                std::lock_guard lock(state->mutex);
                if (!state->buffer.empty() || state->finished)
                    return false;
                Q_ASSERT_X(!state->consumer, "Channel::next", "one consumer awaits a channel at a time");
                state->consumer = &node;
            }
            link.arm(stop, &node);
            return true;
        }

        std::optional<T> await_resume()
        {
            if (cancelledEarly)
                throw CancelledError();
            link.disarm();
            std::lock_guard lock(state->mutex);
            if (state->consumer == &node)
                state->consumer = nullptr;
            if (node.wasCancelled())
                throw CancelledError();
            if (!state->buffer.empty()) {
                std::optional<T> value(std::move(state->buffer.front()));
                state->buffer.pop_front();
                return value;
            }
            if (state->error)
                std::rethrow_exception(std::exchange(state->error, nullptr));
            return std::nullopt;
        }

    private:
        detail::ChannelState<T> *state;
        std::stop_token stop;
        detail::WaitNode node;
        detail::StopLink link;
        bool cancelledEarly = false;
    };

private:
    explicit Channel(std::shared_ptr<detail::ChannelState<T>> s) : state(std::move(s)) {}

    void release()
    {
        if (!state)
            return;
        std::deque<T> leftover;
        std::function<void()> callback;
        {
            std::lock_guard lock(state->mutex);
            state->consumerGone = true;
            leftover.swap(state->buffer);
            if (!state->terminated)
                callback = state->terminate();
        }
        state.reset();
        if (callback)
            callback();
    }

    std::shared_ptr<detail::ChannelState<T>> state;
};

// A producer's end. Copyable and usable from any thread; send() never waits.
// A default-constructed Sender belongs to no channel: it behaves as ended.
template <typename T>
class Sender {
public:
    Sender() = default;
    Sender(const Sender &other) : state(other.state) { retain(); }
    Sender(Sender &&other) noexcept : state(std::exchange(other.state, nullptr)) {}
    Sender &operator=(Sender other) noexcept
    {
        std::swap(state, other.state);
        return *this;
    }
    ~Sender() { release(); }

    SendResult send(T value) const
    {
        if (!state)
            return SendResult::terminated;
        std::lock_guard lock(state->mutex);
        if (state->finished || state->consumerGone)
            return SendResult::terminated;
        auto result = SendResult::enqueued;
        if (state->buffering.limit && state->buffer.size() >= state->buffering.limit) {
            state->buffer.pop_front();
            ++state->dropped;
            result = SendResult::droppedOldest;
        }
        state->buffer.push_back(std::move(value));
        state->wakeConsumer();
        return result;
    }

    // Ends the channel; the consumer gets the buffered elements, then the end
    // (or `error`). Later calls and sends do nothing.
    void finish(std::exception_ptr error = nullptr) const
    {
        if (state)
            state->finish(std::move(error));
    }

    // Runs `callback` once when the channel ends, whichever side ended it: on
    // the thread that ended it, or at once when it has already ended. Keep it
    // short and thread-safe; it must not destroy the Channel.
    void onTermination(std::function<void()> callback) const
    {
        if (!state) {
            callback();
            return;
        }
        {
            std::lock_guard lock(state->mutex);
            if (!state->terminated) {
                state->onTermination = std::move(callback);
                return;
            }
        }
        callback();
    }

    bool isTerminated() const
    {
        if (!state)
            return true;
        std::lock_guard lock(state->mutex);
        return state->terminated;
    }

    bool isValid() const { return state != nullptr; }

private:
    friend class Channel<T>;
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : state(std::move(s)) { retain(); }

    void retain()
    {
        if (state) {
            std::lock_guard lock(state->mutex);
            ++state->senders;
        }
    }
    void release()
    {
        if (!state)
            return;
        bool last;
        {
            std::lock_guard lock(state->mutex);
            last = --state->senders == 0;
        }
        if (last)
            state->finish(nullptr);
        state.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state;
};

template <typename T>
std::pair<Sender<T>, Channel<T>> Channel<T>::make(Buffering buffering)
{
    auto state = std::make_shared<detail::ChannelState<T>>(buffering);
    return {Sender<T>(state), Channel<T>(state)};
}

} // namespace taldo::runtime
