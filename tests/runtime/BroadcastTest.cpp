/*
 * Runs a Broadcast through its life: subscribing, sending, finishing and being destroyed. Each
 * subscription is a Channel with its own buffering policy, and the elements are read back after
 * the hub has ended, so the lists show what was buffered for that subscriber.
 */
#include "runtime/Broadcast.h"
#include "runtime/Tasks.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <vector>

using namespace taldo::runtime;

namespace {

std::vector<int> readAll(Channel<int> &channel)
{
    std::vector<int> got;
    // Returns only at the end of the channel; on a hub that is still open syncWait would keep
    // waiting.
    while (auto value = syncWait(channel.next()))
        got.push_back(*value);
    return got;
}

TEST(Broadcast, EverySubscriberGetsWhatWasSentAfterItSubscribedByItsOwnPolicy)
{
    Broadcast<int> hub;
    hub.send(0); // nobody listens: nothing happens
    auto all = hub.subscribe(Buffering::newest(4096));
    auto last = hub.subscribe(Buffering::newestOnly());
    hub.send(1);
    auto late = hub.subscribe(Buffering::unbounded());
    hub.send(2);
    hub.send(3);
    hub.finish();

    EXPECT_EQ(readAll(all), (std::vector<int>{1, 2, 3}));
    // This buffer holds one element: 2 pushes out 1 and 3 pushes out 2, which leaves 3 and a drop
    // count of two.
    EXPECT_EQ(readAll(last), std::vector<int>{3});
    EXPECT_EQ(last.dropped(), 2u);
    EXPECT_EQ(readAll(late), (std::vector<int>{2, 3}));
}

TEST(Broadcast, ASubscriberThatLeavesIsRemoved)
{
    Broadcast<int> hub;
    auto kept = hub.subscribe(Buffering::unbounded());
    {
        // Leaving is just the end of this variable's scope; there is no unsubscribe call.
        auto leaving = hub.subscribe(Buffering::unbounded());
        EXPECT_EQ(hub.subscriberCount(), 2u);
    }
    EXPECT_EQ(hub.subscriberCount(), 1u);
    hub.send(1);
    hub.finish();
    EXPECT_EQ(readAll(kept), std::vector<int>{1});
}

TEST(Broadcast, EndsItsSubscriptionsWhenItGoesAndRefusesNewOnesAfterFinishing)
{
    Channel<int> orphan;
    {
        Broadcast<int> hub;
        orphan = hub.subscribe(Buffering::unbounded());
        // The element sent before the hub is destroyed must still be readable afterwards, followed
        // by the end.
        hub.send(4);
    }
    EXPECT_EQ(readAll(orphan), std::vector<int>{4});

    Broadcast<int> finished;
    finished.finish();
    auto ended = finished.subscribe(Buffering::unbounded());
    EXPECT_EQ(finished.subscriberCount(), 0u);
    EXPECT_EQ(readAll(ended), std::vector<int>{});
}

} // namespace
