/*
 * Checks how the ride state, the outbox item and the sign-in are reduced to one UploadState, and
 * what follows from it. UploadState::of tries its rules in order and the first match wins, so the
 * tables mix inputs that would fit more than one rule. The resulting kind then decides through
 * keepsPolling whether the state is asked for again. AppModel::uploadInProgress answers a separate
 * question from the same ride and item, and does not look at the sign-in.
 */
#include "app/models/AppModel.h"
#include "app/models/UploadState.h"

#include "ResultsFixtures.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using store::OutboxState;
using store::RideState;

TEST(UploadState, FirstRuleThatApplies)
{
    struct Row {
        const char *name;
        RideState ride;
        std::optional<store::OutboxItem> item;
        bool signedIn;
        UploadState state;
    };
    // A synced ride wins over a failed item. Next come live or failed items, which give their own
    // kind even when signed out, as the item in flight shows. A done item counts as no item, so
    // syncPending still reads as queued. The sign-in matters only at the end, where it separates
    // none from local. Blocked and failed items without a text get a default one, so the card has
    // something to show.
    const Row rows[] = {
        {"synced whatever the item says", RideState::synced, outboxItem(OutboxState::failed, "x"), true,
         {UploadState::uploaded, ""}},
        {"pending item", RideState::savedLocal, outboxItem(OutboxState::pending), true, {UploadState::queued, ""}},
        {"item in flight", RideState::savedLocal, outboxItem(OutboxState::inFlight), false,
         {UploadState::uploading, ""}},
        {"blocked with its text", RideState::savedLocal, outboxItem(OutboxState::blocked, "Cuenta sin plan"), true,
         {UploadState::blocked, "Cuenta sin plan"}},
        {"blocked without text", RideState::savedLocal, outboxItem(OutboxState::blocked), true,
         {UploadState::blocked, "Cuenta bloqueada"}},
        {"failed with its text", RideState::savedLocal, outboxItem(OutboxState::failed, "HTTP 500"), true,
         {UploadState::failed, "HTTP 500"}},
        {"failed without text", RideState::savedLocal, outboxItem(OutboxState::failed), true,
         {UploadState::failed, "Error desconocido"}},
        {"syncPending with no item", RideState::syncPending, std::nullopt, false, {UploadState::queued, ""}},
        {"syncPending with a done item", RideState::syncPending, outboxItem(OutboxState::done), true,
         {UploadState::queued, ""}},
        {"done item, signed in", RideState::savedLocal, outboxItem(OutboxState::done), true, {UploadState::none, ""}},
        {"no item, signed in (a locked account counts)", RideState::savedLocal, std::nullopt, true,
         {UploadState::none, ""}},
        {"no item, signed out", RideState::savedLocal, std::nullopt, false, {UploadState::local, ""}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(UploadState::of(ride(row.ride), row.item, row.signedIn), row.state) << row.name;
}

// What the outbox knows reaches the card: an upload waiting to repeat a
// failed attempt is not "uploading", and a ride the athlete discarded is not
// pending upload, whatever else is recorded.
TEST(UploadState, SaysWhatTheOutboxKnowsAndNeverCallsADiscardedRidePending)
{
    // A pending item that carries an error text is a repeat, not a first try. The text decides
    // this and not the count: the second item has zero attempts and is still retrying, while a
    // pending item without text is plainly queued.
    auto failedTwice = outboxItem(OutboxState::pending, "Error del servidor (503)");
    failedTwice.attempts = 2;
    auto retriedByHand = outboxItem(OutboxState::pending, "Error del servidor (503)");
    EXPECT_EQ(UploadState::of(ride(RideState::syncPending), failedTwice, true),
              (UploadState{UploadState::retrying, "Error del servidor (503)", 2}));
    EXPECT_EQ(UploadState::of(ride(RideState::syncPending), retriedByHand, true),
              (UploadState{UploadState::retrying, "Error del servidor (503)", 0}));
    EXPECT_EQ(UploadState::of(ride(RideState::syncPending), outboxItem(OutboxState::pending), true),
              (UploadState{UploadState::queued, ""}));
    // The aborted state beats both the sign-in, which would otherwise give none or local, and a
    // done item left in the outbox.
    for (const bool signedIn : {true, false}) {
        EXPECT_EQ(UploadState::of(ride(RideState::aborted), std::nullopt, signedIn), (UploadState{UploadState::discarded, ""}));
        EXPECT_EQ(UploadState::of(ride(RideState::aborted), outboxItem(OutboxState::done), signedIn),
                  (UploadState{UploadState::discarded, ""}));
    }
    // A retry will go on by itself, so polling continues without the flag. A discarded ride has
    // nothing left to wait for, so even the flag does not start it.
    EXPECT_TRUE((UploadState{UploadState::retrying, "x", 2}).keepsPolling(false));
    EXPECT_FALSE((UploadState{UploadState::discarded, ""}).keepsPolling(true));
}

TEST(UploadState, TextsTellFailuresApart)
{
    // Equality covers the kind and the text, so a change in either one counts as a new state. The
    // extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_NE((UploadState{UploadState::failed, "a"}), (UploadState{UploadState::failed, "b"}));
    EXPECT_NE((UploadState{UploadState::failed, "a"}), (UploadState{UploadState::blocked, "a"}));
}

TEST(UploadState, PollingGoesOnWhileQueuedOrUploadingAndThroughFailuresOnlyDuringARetry)
{
    using K = UploadState;
    // These kinds change without the user, so the flag makes no difference.
    for (auto kind : {K::queued, K::uploading}) {
        EXPECT_TRUE((UploadState{kind, ""}).keepsPolling(false));
        EXPECT_TRUE((UploadState{kind, ""}).keepsPolling(true));
    }
    // A failure stays as it is until someone retries. The flag stands for that retry, and polling
    // has to run during it for the outcome to appear.
    for (auto kind : {K::failed, K::blocked}) {
        EXPECT_FALSE((UploadState{kind, "x"}).keepsPolling(false));
        EXPECT_TRUE((UploadState{kind, "x"}).keepsPolling(true));
    }
    // Nothing is on its way in these kinds, so the flag has no effect.
    for (auto kind : {K::none, K::uploaded, K::local})
        EXPECT_FALSE((UploadState{kind, ""}).keepsPolling(true));
}

TEST(UploadInProgress, SyncPendingOrALiveItem)
{
    struct Row {
        RideState ride;
        std::optional<OutboxState> item;
        bool inProgress;
    };
    // A syncPending ride is in progress whatever its item says, even a failed one. For a ride
    // saved locally the item decides: pending, in flight and blocked are live, failed and done are
    // not. Blocked therefore counts as in progress here although keepsPolling stops for it without
    // a retry.
    const Row rows[] = {
        {RideState::syncPending, std::nullopt, true},
        {RideState::syncPending, OutboxState::failed, true},
        {RideState::savedLocal, OutboxState::pending, true},
        {RideState::savedLocal, OutboxState::inFlight, true},
        {RideState::savedLocal, OutboxState::blocked, true},
        {RideState::savedLocal, OutboxState::failed, false},
        {RideState::savedLocal, OutboxState::done, false},
        {RideState::savedLocal, std::nullopt, false},
        {RideState::synced, std::nullopt, false},
    };
    for (const auto &row : rows) {
        // Stays empty for rows without an item state, so the call receives no item rather than one
        // with default values.
        std::optional<store::OutboxItem> item;
        if (row.item)
            item = outboxItem(*row.item);
        EXPECT_EQ(AppModel::uploadInProgress(ride(row.ride), item), row.inProgress)
            << core::toString(row.ride) << " " << (row.item ? core::toString(*row.item) : "no item");
    }
}

} // namespace
} // namespace taldo::app::test
