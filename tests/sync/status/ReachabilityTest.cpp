/*
 * Drives Reachability through a hand-fed channel and checks what its listeners receive. A flag
 * goes from the feed into Reachability, which passes on only real changes to the streams handed
 * out by changes(). The last case uses the system's network information instead of a feed.
 */
#include "runtime/Tasks.h"
#include "sync/Reachability.h"

#include <QNetworkInformation>

#include <gtest/gtest.h>

namespace taldo::sync {
namespace {

using runtime::Channel;
using runtime::syncWait;

struct FedReachability {
    std::pair<runtime::Sender<bool>, Channel<bool>> pipe = Channel<bool>::make();
    // Refers into pipe, so pipe must be declared first; only its receiving end is moved into
    // Reachability.
    runtime::Sender<bool> &feed = pipe.first;
    std::unique_ptr<Reachability> reachability;

    explicit FedReachability(bool initial)
        : reachability(std::make_unique<Reachability>(std::move(pipe.second), initial))
    {
    }
    // Lets the feed see its end before the test goes.
    ~FedReachability()
    {
        reachability.reset();
        runtime::runPending();
    }

    void send(std::initializer_list<bool> flags)
    {
        for (bool flag : flags) {
            feed.send(flag);
            runtime::runPending();
        }
    }
};

TEST(Reachability, AListenerHearsOnlyChangesMadeAfterItCame)
{
    FedReachability fed(false);
    EXPECT_FALSE(fed.reachability->isOnline());
    fed.send({true});
    auto listener = fed.reachability->changes();
    // Already online after the first send, so both trues are no change and only the false reaches
    // the listener.
    fed.send({true, true, false});
    EXPECT_FALSE(fed.reachability->isOnline());
    EXPECT_EQ(syncWait(listener.next()), false); // not the earlier true, and one false only
    fed.send({false, true});
    EXPECT_EQ(syncWait(listener.next()), true);
}

TEST(Reachability, ASlowListenerSeesTheNewestFlag)
{
    FedReachability fed(true);
    auto slow = fed.reachability->changes();
    auto other = fed.reachability->changes();
    fed.send({false, true, false});
    EXPECT_EQ(syncWait(slow.next()), false);
    // Of false, true, false only the last is kept for an unread stream, so two were dropped.
    EXPECT_EQ(slow.dropped(), 2u);

    // One listener leaving does not disturb the other.
    slow = Channel<bool>();
    fed.send({true});
    EXPECT_EQ(syncWait(other.next()), true);
}

TEST(Reachability, ReleasingItEndsEveryStream)
{
    FedReachability fed(true);
    auto listener = fed.reachability->changes();
    fed.reachability.reset();
    EXPECT_EQ(syncWait(listener.next()), std::nullopt);
    fed.feed.send(false); // the feed has stopped: nothing runs
    runtime::runPending();
}

TEST(Reachability, TheMonitoredOneFollowsTheSystemsNetworkInformation)
{
    const Reachability monitored;
    // An assertion that stops the test, since the next check dereferences instance(). It is null
    // until a backend is loaded, hence monitored is made first.
    ASSERT_NE(QNetworkInformation::instance(), nullptr) << "no network information backend loads";
    EXPECT_EQ(monitored.isOnline(),
              QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected);
}

} // namespace
} // namespace taldo::sync
