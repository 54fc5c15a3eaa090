#pragma once

// Building blocks of the runtime's awaitables. Not for use outside src/runtime.

#include "runtime/Errors.h"
#include "runtime/Executor.h"

#include <atomic>
#include <coroutine>
#include <memory>
#include <optional>
#include <stop_token>

namespace taldo::runtime::detail {

// One suspended wait. Exactly one of the waker and the stop callback settles
// it; the winner queues the coroutine on its home executor. The node lives in
// the awaiting coroutine's frame: an owner that keeps a pointer to it (a channel,
// a clock) settles it and forgets it under the owner's own lock, and the awaiter
// unregisters it under that lock when it resumes.
struct WaitNode {
    enum State : int { waiting, woken, cancelled };

    std::atomic<int> state{waiting};
    std::coroutine_handle<> coroutine;
    std::shared_ptr<Executor> home;

    WaitNode() = default;
    // g++ copies or moves an awaiter before it suspends (never after); the
    // copy starts with a fresh node.
    WaitNode(const WaitNode &) noexcept {}
    WaitNode &operator=(const WaitNode &) = delete;

    void prepare(std::coroutine_handle<> h)
    {
        coroutine = h;
        home = Executor::current();
    }

    // True when this call settled the node (and queued its coroutine).
    bool settle(State to) noexcept
    {
        int expected = waiting;
        if (!state.compare_exchange_strong(expected, to, std::memory_order_acq_rel))
            return false;
        home->post(coroutine);
        return true;
    }

    bool wasCancelled() const noexcept { return state.load(std::memory_order_acquire) == cancelled; }
};

// The stop-token side of a wait: registered after the node is published,
// dropped (waiting for a callback in progress on another thread) on resumption.
class StopLink {
public:
    StopLink() = default;
    // Like WaitNode: only copied before it is armed, into a fresh link.
    StopLink(const StopLink &) noexcept {}
    StopLink &operator=(const StopLink &) = delete;

    void arm(const std::stop_token &stop, WaitNode *node)
    {
        if (stop.stop_possible())
            callback.emplace(stop, OnStop{node});
    }
    void disarm() { callback.reset(); }

private:
    struct OnStop {
        WaitNode *node;
        void operator()() const noexcept { node->settle(WaitNode::cancelled); }
    };
    std::optional<std::stop_callback<OnStop>> callback;
};

} // namespace taldo::runtime::detail
