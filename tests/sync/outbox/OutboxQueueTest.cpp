/*
 * Checks how items get into the outbox and how stuck ones are set going again. Enqueuing first
 * looks for an item that already does the job: uploads are matched by ride, and creations by their
 * local key and by the session cached for that key. retryNow sends a single item at once, while
 * resumeBlocked only makes blocked items due and leaves the sending to the next pass. The tests
 * set states directly in the database to reach each case without playing it through.
 */
#include "OutboxFixture.h"

#include "core/support/RecordCoding.h"

namespace taldo::sync::testing {
namespace {

using OutboxQueueTest = OutboxFixture;

// Only the local key varies, since that is what tells two creations apart.
CreatePlannedPayload creation(const std::string &localKey)
{
    api::PlanSessionIn body;
    body.date = "2024-03-05";
    body.name = "Umbral";
    body.sport = "cycling";
    return CreatePlannedPayload(body, localKey);
}

TEST_F(OutboxQueueTest, ARideIsQueuedForUploadOnce)
{
    const RideRecord ride = savedRide(1);
    // Time passes between saving the ride and queuing it, so the check on updatedAt shows that
    // queuing touched the ride.
    clock.advance(5s);
    await(worker->enqueueUpload(uploadOf(ride)));
    const OutboxItem item = only();
    EXPECT_EQ(item.kind, OutboxKind::uploadRide);
    EXPECT_EQ(item.state, OutboxState::pending);
    EXPECT_EQ(item.attempts, 0);
    EXPECT_EQ(item.nextAttempt, item.createdAt); // due at once
    EXPECT_EQ(item.createdAt, clock.wall());
    EXPECT_EQ(OutboxPayload::decode<UploadRidePayload>(item.payload), uploadOf(ride));
    auto stored = await(rides.get(ride.id));
    EXPECT_EQ(stored->state, RideState::syncPending);
    EXPECT_EQ(stored->updatedAt, clock.wall());

    clock.advance(5s);
    await(worker->enqueueUpload(uploadOf(ride)));
    // The whole item is compared, so a second request may not even move its times.
    EXPECT_EQ(only(), item);
    EXPECT_EQ(await(rides.get(ride.id)), stored); // not touched

    // A failed upload of the ride holds it back too; a done one does not.
    sql("UPDATE outbox SET state = 'failed'");
    await(worker->enqueueUpload(uploadOf(ride)));
    EXPECT_EQ(only().id, item.id);
    sql("UPDATE outbox SET state = 'done'");
    await(worker->enqueueUpload(uploadOf(ride)));
    EXPECT_EQ(await(outbox.all()).size(), 2u);
    EXPECT_EQ(await(rides.get(ride.id))->state, RideState::syncPending); // only a savedLocal ride changes
}

TEST_F(OutboxQueueTest, TwoUploadsOfOneRideStartedTogetherLeaveOneItem)
{
    const RideRecord ride = savedRide(1);
    await(outbox.enqueue(OutboxItem(core::Uuid::random(), OutboxKind::uploadRide, {'x'}, 0, std::nullopt, std::nullopt,
                                    OutboxState::pending, clock.wall()))); // unreadable: matches no ride
    // Both calls start before either is awaited. Looking for an existing upload and adding the new
    // one must therefore act as one step, or both calls would find none. The two items left are
    // the unreadable one and a single upload.
    auto first = worker->enqueueUpload(uploadOf(ride));
    auto second = worker->enqueueUpload(uploadOf(ride));
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(await(outbox.all()).size(), 2u);
}

TEST_F(OutboxQueueTest, ACreationIsQueuedWhileNoneIsOnItsWay)
{
    const auto payload = OutboxPayload::encode(creation("w:2024-03-05"));
    await(worker->enqueue(OutboxKind::createPlanned, payload));
    await(worker->enqueue(OutboxKind::createPlanned, payload));
    EXPECT_EQ(await(outbox.all()).size(), 1u);
    // An item in flight or blocked will still make the session, so it holds back a second creation
    // just as a pending one does.
    for (const char *state : {"inFlight", "blocked"}) {
        sql(std::string("UPDATE outbox SET state = '") + state + "'");
        await(worker->enqueue(OutboxKind::createPlanned, payload));
        EXPECT_EQ(await(outbox.all()).size(), 1u) << state;
    }
    // A failed creation will not be sent again by itself, so a new one is let in. Uploads differ:
    // there a failed item still holds back the next.
    sql("UPDATE outbox SET state = 'failed'");
    await(worker->enqueue(OutboxKind::createPlanned, payload));
    EXPECT_EQ(await(outbox.all()).size(), 2u);
    await(worker->enqueue(OutboxKind::createPlanned, OutboxPayload::encode(creation("w:2024-03-06"))));
    EXPECT_EQ(await(outbox.all()).size(), 3u);

    // A session already made for the key needs no creation.
    await(cache.put(OutboxWorker::createdKey("w:2024-03-07"), std::string("ps-9")));
    await(worker->enqueue(OutboxKind::createPlanned, OutboxPayload::encode(creation("w:2024-03-07"))));
    EXPECT_EQ(await(outbox.all()).size(), 3u);

    // Edits and deletions are never merged; a damaged creation is queued as it is.
    enqueueDeletion("ps-1");
    enqueueDeletion("ps-1");
    // Without a readable key there is nothing to compare, so both damaged ones are added: 3 items,
    // 2 deletions and these 2 make 7.
    await(worker->enqueue(OutboxKind::createPlanned, {'{'}));
    await(worker->enqueue(OutboxKind::createPlanned, {'{'}));
    EXPECT_EQ(await(outbox.all()).size(), 7u);
}

TEST_F(OutboxQueueTest, RetryNowSendsAStuckItemAtOnce)
{
    platform.add("ps-1", "2024-03-05", "a");
    enqueueDeletion("ps-1");
    sql("UPDATE outbox SET state = 'failed', attempts = 5, lastError = 'Ya no existe en TALDO', nextAttempt = 1e9");
    const OutboxItem failed = only();
    // A done item needs no sending and one in flight is being sent already, so retryNow leaves
    // both alone, as it does an unknown id below.
    for (const char *state : {"done", "inFlight"}) {
        sql(std::string("UPDATE outbox SET state = '") + state + "'");
        await(worker->retryNow(failed.id));
        EXPECT_EQ(only().attempts, 5) << state;
    }
    await(worker->retryNow(core::Uuid::random()));
    EXPECT_EQ(server.requests().size(), 0u);

    sql("UPDATE outbox SET state = 'failed'");
    clock.advance(3s);
    // No pass follows: retryNow does the sending itself, and the item is done when it returns.
    await(worker->retryNow(failed.id));
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(only().attempts, 5); // the failed attempts are still counted
    EXPECT_EQ(platform.deleted, std::vector<std::string>{"ps-1"});
}

// The platform answers 503 again and again: after two failed attempts and
// the athlete's retry, the item has failed three times, not once (nor zero
// times while the retry runs).
TEST_F(OutboxQueueTest, ARetryByTheAthleteKeepsTheCountOfFailedAttempts)
{
    platform.add("ps-1", "2024-03-05", "a");
    platform.script["delete ps-1"] = {FakePlatform::Step::refuse(503), FakePlatform::Step::refuse(503),
                                      FakePlatform::Step::refuse(503)};
    enqueueDeletion("ps-1");
    pass();
    // The first delay is 2 to 3 seconds, so 3 always suffice.
    clock.advance(3s);
    pass();
    EXPECT_EQ(only().attempts, 2);
    EXPECT_EQ(only().lastError, "Error del servidor (503)");
    // The clock has not moved since the second failure, so the item is still waiting out a delay
    // of at least 4 seconds. retryNow sends it regardless, and this third refusal adds to the
    // count.
    await(worker->retryNow(only().id));
    EXPECT_EQ(only().state, OutboxState::pending);
    EXPECT_EQ(only().attempts, 3);
    EXPECT_EQ(server.count("DELETE", api("v1/planning/sessions/ps-1")), 3u);
    clock.advance(10s);
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(only().attempts, 3);
}

TEST_F(OutboxQueueTest, ResumedItemsKeepTheirAttemptsAndError)
{
    platform.add("ps-1", "2024-03-05", "a");
    platform.script["delete ps-1"] = {FakePlatform::Step::refuse(403), FakePlatform::Step::refuse(403)};
    enqueueDeletion("ps-1");
    // A count other than 0 shows that neither the block nor the resuming resets it.
    sql("UPDATE outbox SET attempts = 3");
    pass();
    EXPECT_EQ(only().state, OutboxState::blocked);
    await(worker->resumeBlocked());
    auto item = only();
    EXPECT_EQ(item.state, OutboxState::pending);
    EXPECT_EQ(item.attempts, 3);
    EXPECT_EQ(item.lastError, "Cuenta suspendida");
    // Due now, not at some earlier or later time; the error text stays until an attempt replaces
    // or clears it.
    EXPECT_EQ(item.nextAttempt, clock.wall());
    EXPECT_EQ(server.requests().size(), 1u); // no pass of its own
    pass();
    EXPECT_EQ(only().state, OutboxState::blocked); // blocked again by the server
    await(worker->resumeBlocked());
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
}

} // namespace
} // namespace taldo::sync::testing
