#pragma once

// A result delivered once: a value (or nothing, for Completion<void>) or an
// error. Any number of coroutines, on any threads, may await it; each resumes
// on its own thread. The first complete() or fail() wins; later ones return
// false and change nothing. Copies share one result.
//
//   Completion<Capabilities> ready;
//   ... ready.complete(caps);              // any thread
//   auto caps = co_await ready.wait(stop); // copies the value for each waiter

#include "runtime/Wait.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <type_traits>
#include <variant>
#include <vector>

namespace taldo::runtime {

namespace detail {

struct Unit {};

template <typename T>
struct CompletionState {
    using Value = std::conditional_t<std::is_void_v<T>, Unit, T>;

    std::mutex mutex;
    std::variant<std::monostate, Value, std::exception_ptr> result;
    std::vector<WaitNode *> waiters;

    template <typename V>
    bool set(V &&v)
    {
        std::lock_guard lock(mutex);
        if (result.index() != 0)
            return false;
        result = std::forward<V>(v);
        for (WaitNode *waiter : waiters)
            waiter->settle(WaitNode::woken);
        waiters.clear();
        return true;
    }
};

} // namespace detail

template <typename T = void>
class Completion {
    using State = detail::CompletionState<T>;
    using Value = typename State::Value;

public:
    Completion() : state(std::make_shared<State>()) {}

    template <typename V = Value>
        requires(!std::is_void_v<T>)
    bool complete(V &&value)
    {
        return state->set(Value(std::forward<V>(value)));
    }
    bool complete()
        requires std::is_void_v<T>
    {
        return state->set(detail::Unit{});
    }
    bool fail(std::exception_ptr error) { return state->set(std::move(error)); }

    bool isDone() const
    {
        std::lock_guard lock(state->mutex);
        return state->result.index() != 0;
    }

    class Awaiter;

    // The result: a copy of the value, or the error rethrown. CancelledError
    // when `stop` is requested first. Await it at once.
    [[nodiscard]] Awaiter wait(std::stop_token stop = {}) const { return Awaiter(state, std::move(stop), false); }

    // Like wait(), but moves the value out: for a single waiter of a value
    // that cannot (or should not) be copied.
    [[nodiscard]] Awaiter take(std::stop_token stop = {}) const { return Awaiter(state, std::move(stop), true); }

    class Awaiter {
    public:
        Awaiter(std::shared_ptr<State> s, std::stop_token t, bool m) : state(std::move(s)), stop(std::move(t)), move(m)
        {
        }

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
                if (state->result.index() != 0)
                    return false;
                state->waiters.push_back(&node);
            }
            link.arm(stop, &node);
            return true;
        }

        T await_resume()
        {
            if (cancelledEarly)
                throw CancelledError();
            link.disarm();
            std::unique_lock lock(state->mutex);
            std::erase(state->waiters, &node);
            if (node.wasCancelled())
                throw CancelledError();
            if (auto *error = std::get_if<std::exception_ptr>(&state->result))
                std::rethrow_exception(*error);
            if constexpr (!std::is_void_v<T>) {
                auto &value = std::get<Value>(state->result);
                if constexpr (std::is_copy_constructible_v<T>) {
                    if (!move)
                        return value;
                }
                return std::move(value);
            }
        }

    private:
        std::shared_ptr<State> state;
        std::stop_token stop;
        bool move;
        detail::WaitNode node;
        detail::StopLink link;
        bool cancelledEarly = false;
    };

private:
    std::shared_ptr<State> state;
};

} // namespace taldo::runtime
