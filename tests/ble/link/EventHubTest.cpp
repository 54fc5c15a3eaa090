/*
 * Checks how EventHub hands events to its subscribers and how EventSink adds a callback on top of
 * it. Battery events serve as numbered messages: battery() puts a number into the percentage and
 * percentOf() reads it back, so order and loss show up as plain integers. Events wait in a buffer
 * per subscriber, which lets a test yield first and read afterwards.
 */
#include "ble/EventSink.h"
#include "runtime/Executor.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>

namespace taldo::ble {
namespace {

DeviceEvent battery(int percent) { return DeviceEvent::battery(SensorSlot::heart_rate, percent); }

// Gives -1 for an ended stream or another kind of event, a value no test here expects.
std::int64_t percentOf(const std::optional<DeviceEvent> &event)
{
    return event && event->as<DeviceEvent::Battery>() ? event->as<DeviceEvent::Battery>()->percent : -1;
}

TEST(EventHub, EverySubscriberGetsEveryEventInOrder)
{
    EventHub hub;
    hub.yield(battery(1)); // nobody listens: nothing happens
    auto a = hub.subscribe(16);
    auto b = hub.subscribe(16);
    EXPECT_EQ(hub.subscriberCount(), 2u);
    for (int i = 2; i <= 4; ++i)
        hub.yield(battery(i));
    // A subscription begins with the next event: late misses 2 to 4, so its first value is 5.
    auto late = hub.subscribe(16);
    hub.yield(battery(5));
    for (auto *channel : {&a, &b})
        for (int i = 2; i <= 5; ++i)
            EXPECT_EQ(percentOf(runtime::syncWait(channel->next())), i);
    EXPECT_EQ(percentOf(runtime::syncWait(late.next())), 5);
}

TEST(EventHub, ConsumerThatLeavesIsRemoved)
{
    EventHub hub;
    auto kept = hub.subscribe(16);
    {
        // Leaving the scope destroys the channel, and that alone must unsubscribe it.
        auto gone = hub.subscribe(16);
        EXPECT_EQ(hub.subscriberCount(), 2u);
    }
    EXPECT_EQ(hub.subscriberCount(), 1u);
    hub.yield(battery(7));
    EXPECT_EQ(percentOf(runtime::syncWait(kept.next())), 7);
}

TEST(EventHub, SlowConsumerKeepsTheNewest)
{
    EventHub hub;
    auto one = hub.subscribe(1);
    // There is room for one event, so 2 pushes out 1 and 3 pushes out 2.
    for (int i = 1; i <= 3; ++i)
        hub.yield(battery(i));
    EXPECT_EQ(percentOf(runtime::syncWait(one.next())), 3);
}

TEST(EventSink, ObserverSeesTheEventAfterTheSubscribers)
{
    auto hub = std::make_shared<EventHub>();
    auto events = hub->subscribe(16);
    std::vector<std::string> order;
    EventSink sink{hub, [&](const DeviceEvent &e) {
                       // The subscriber's copy is already in its buffer.
                       auto seen = runtime::syncWait(events.next());
                       order.push_back("observer " + std::to_string(percentOf(seen)) + "/" +
                                       std::to_string(percentOf(e)));
                   },
                   nullptr};
    sink.publish(battery(42));
    EXPECT_EQ(order, std::vector<std::string>{"observer 42/42"});

    // The observer above already took 42 from the channel, so 43 is the next value there.
    EventSink quiet{hub, nullptr, nullptr};
    quiet.publish(battery(43));
    EXPECT_EQ(percentOf(runtime::syncWait(events.next())), 43);
}

} // namespace
} // namespace taldo::ble
