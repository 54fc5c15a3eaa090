#pragma once

// One producer side, any number of subscribers: every subscriber gets its own
// Channel with its own buffering, and receives every element sent after it
// subscribed, in the order one producer sent them.
//
//   Broadcast<DeviceEvent> hub;
//   Channel<DeviceEvent> events = hub.subscribe(Buffering::newest(4096));
//   hub.send(event);   // any thread; never waits for a subscriber
//
// A subscriber leaves by destroying its Channel. send() holds the lock only to
// copy the list of subscribers, so a subscriber that leaves during a send never
// waits for it. Destroying the Broadcast (or finish()) ends every subscription.

#include "runtime/Channel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace taldo::runtime {

template <typename T>
class Broadcast {
public:
    Broadcast() : state(std::make_shared<State>()) {}
    Broadcast(const Broadcast &) = delete;
    Broadcast &operator=(const Broadcast &) = delete;
    ~Broadcast() { finish(); }

    // A new subscription; after finish() it is a channel that has already ended.
    Channel<T> subscribe(Buffering buffering)
    {
        auto [sender, channel] = Channel<T>::make(buffering);
        std::uint64_t id;
        {
            std::lock_guard lock(state->mutex);
            if (state->finished) {
                sender.finish();
                return std::move(channel);
            }
            id = state->nextId++;
            state->subscribers.emplace(id, sender);
        }
        std::weak_ptr<State> weak = state;
        sender.onTermination([weak, id] {
            if (auto s = weak.lock()) {
                Sender<T> removed;
                std::lock_guard lock(s->mutex);
                auto it = s->subscribers.find(id);
                if (it != s->subscribers.end()) {
                    removed = std::move(it->second);
                    s->subscribers.erase(it);
                }
            }
        });
        return std::move(channel);
    }

    // Offers `value` to every current subscriber (each by its own policy).
    void send(const T &value)
    {
        std::vector<Sender<T>> targets;
        {
            std::lock_guard lock(state->mutex);
            targets.reserve(state->subscribers.size());
            for (const auto &entry : state->subscribers)
                targets.push_back(entry.second);
        }
        for (auto &target : targets)
            target.send(value);
    }

    // Ends every subscription (optionally with an error); later subscriptions
    // end at once.
    void finish(std::exception_ptr error = nullptr)
    {
        std::map<std::uint64_t, Sender<T>> ending;
        {
            std::lock_guard lock(state->mutex);
            state->finished = true;
            ending.swap(state->subscribers);
        }
        for (auto &entry : ending)
            entry.second.finish(error);
    }

    std::size_t subscriberCount() const
    {
        std::lock_guard lock(state->mutex);
        return state->subscribers.size();
    }

private:
    struct State {
        std::mutex mutex;
        std::map<std::uint64_t, Sender<T>> subscribers;
        std::uint64_t nextId = 0;
        bool finished = false;
    };
    std::shared_ptr<State> state;
};

} // namespace taldo::runtime
