/*
 * Checks that a SyncStatus snapshot joins four sources: the outbox, the pull stamps in the
 * settings, the reachability flag and the account's state. The fixture feeds reachability through
 * a channel, so a test changes the network by sending a flag and running pending work before it
 * reads. Outbox and settings are written through awaited calls, so each write is done before the
 * snapshot starts.
 */
#include "sync/PullWorker.h"
#include "core/support/RecordCoding.h"
#include "sync/Reachability.h"
#include "sync/SyncFixture.h"
#include "sync/SyncStatus.h"

namespace taldo::sync::testing {
namespace {

class SyncStatusTest : public SyncFixture {
protected:
    std::pair<runtime::Sender<bool>, runtime::Channel<bool>> pipe = runtime::Channel<bool>::make();
    // Declared after pipe, whose receiving end it takes, and before status, which is built from
    // it.
    Reachability reachability{std::move(pipe.second), true};
    SyncStatus status{outbox, settings, reachability, auth.get()};

    ~SyncStatusTest() override
    {
        // The destructor body runs before members are destroyed, so reachability is still alive to
        // see the end.
        pipe.first.finish(); // ends the reachability's feed
        runtime::runPending();
    }

    store::OutboxItem item(std::uint8_t n, store::OutboxState state, double createdAt)
    {
        core::Uuid id;
        id.bytes[15] = n;
        return store::OutboxItem(id, store::OutboxKind::deletePlanned, {'{', '}'}, 0, std::nullopt, std::nullopt, state,
                                 core::Instant{createdAt});
    }
};

TEST_F(SyncStatusTest, ReadsTheOutboxTheStampsTheNetworkAndTheAccount)
{
    auto first = await(status.snapshot());
    EXPECT_EQ(first, (SyncStatusSnapshot{{}, {}, true, SignedIn{"u-1", "ana@example.org"}}));

    // Created at 10 but queued after the item created at 20, so sorting by creation time would
    // fail the comparison below.
    const auto blocked = item(2, store::OutboxState::blocked, 10);
    const auto done = item(1, store::OutboxState::done, 20);
    await(outbox.enqueue(done));
    await(outbox.enqueue(blocked));
    await(settings.set("lastPull.calendar", core::Instant{100}));
    await(settings.set("lastPull.rides", core::Instant{200}));
    // This name must not show up in the snapshot: only calendar and rides are expected there.
    await(settings.set("lastPull.unknown", core::Instant{300}));
    auth->markLocked(402);
    pipe.first.send(false);
    runtime::runPending();
    const auto snapshot = await(status.snapshot());
    // The items in the order they were queued, whatever their creation times.
    EXPECT_EQ(snapshot, (SyncStatusSnapshot{{done, blocked},
                                            {{"calendar", core::Instant{100}}, {"rides", core::Instant{200}}},
                                            false,
                                            Locked{402}}));
    // Reading consumes nothing, so a second snapshot is equal.
    EXPECT_EQ(await(status.snapshot()), snapshot);

    const SyncStatus withoutAccount(outbox, settings, reachability, nullptr);
    EXPECT_EQ(await(withoutAccount.snapshot()).auth, AuthState(SignedOut{}));
}

TEST_F(SyncStatusTest, AStampThatIsNotADateFailsTheSnapshot)
{
    await(settings.set("lastPull.zones", std::string("yesterday")));
    EXPECT_THROW(await(status.snapshot()), core::json::DecodeError);
}

TEST_F(SyncStatusTest, ASnapshotBegunNeedsNeitherTheNetworkFlagsNorTheAccountAnyMore)
{
    // The app model that owns both may close while a screen's read of the
    // snapshot still waits on the database.
    auto feed = runtime::Channel<bool>::make();
    auto network = std::make_unique<Reachability>(std::move(feed.second), false);
    std::unique_ptr<AuthSession> account = signedIn();
    // The SyncStatus is a temporary, gone at the end of this statement, so the pending read can't
    // rely on it either.
    auto reading = SyncStatus(outbox, settings, *network, account.get()).snapshot();
    network.reset();
    account.reset();
    const auto snapshot = await(std::move(reading));
    EXPECT_FALSE(snapshot.isOnline);
    // The account came from signedIn(), yet as it is gone before the read is awaited, SignedOut is
    // expected.
    EXPECT_EQ(snapshot.auth, AuthState(SignedOut{}));
}

} // namespace
} // namespace taldo::sync::testing
