/*
 * Checks what makes the worker run a pass (its start, the timer, the network coming back, a kick)
 * and what ends its work (stop, close, release). Most tests queue a deletion, move the clock or
 * the network state, and then look at the requests the server got or at the state of the items.
 * Time stands still unless a test advances it, so a pass that comes without an advance was not the
 * timer's.
 */
#include "OutboxFixture.h"

#include "core/support/RecordCoding.h"
#include "support/LogCapture.h"

namespace taldo::sync::testing {
namespace {

class OutboxLoopTest : public OutboxFixture {
protected:
    std::size_t deletions() const { return server.count("DELETE", api("v1/planning/sessions/ps-1")); }

    // Queues a deletion the server answers at once (its session is always there).
    void queue()
    {
        platform.add("ps-1", "2024-03-05", "a");
        enqueueDeletion("ps-1");
    }

    // Lets the network answer until `n` deletions have been done.
    void deleted(std::size_t n)
    {
        test::pumpUntil([&] {
            // Counts every done item in the outbox, so `n` is a running total: after a second
            // queue() wait for 2, not 1.
            std::size_t done = 0;
            for (const auto &item : await(outbox.all()))
                done += item.state == OutboxState::done;
            return done >= n;
        });
    }
};

TEST_F(OutboxLoopTest, StartingOnlineRunsAPassAtOnceAndOneLoopOnly)
{
    queue();
    worker->start();
    deleted(1);
    queue();
    worker->start(); // a second loop would pass at once
    clock.advance(14s);
    runtime::runPending();
    EXPECT_EQ(deletions(), 1u);
    // 14 s and 1 s make up the 15 s pause, so this pass is the timer's.
    clock.advance(1s);
    deleted(2);
}

TEST_F(OutboxLoopTest, OfflineTheTimerKeepsItsRhythmAndTheNetworkComingBackRunsAPass)
{
    setOnline(false);
    worker->start();
    queue();
    // Three timer periods go by without a request.
    clock.advance(45s);
    EXPECT_EQ(deletions(), 0u);
    setOnline(true);
    deleted(1);
    queue();
    setOnline(false); // going offline runs nothing
    setOnline(false);
    EXPECT_EQ(deletions(), 1u);
    clock.advance(15s);
    EXPECT_EQ(deletions(), 1u);
    setOnline(true);
    deleted(2);
}

TEST_F(OutboxLoopTest, KickEndsThePause)
{
    worker->start();
    // Lets the loop get through its first pass with nothing queued; otherwise that pass could send
    // the item and the kick would prove nothing.
    runtime::runPending();
    queue();
    await(worker->kick());
    deleted(1); // with the clock standing still
}

TEST_F(OutboxLoopTest, KickDoesNothingOnceStopped)
{
    setOnline(false); // no pass of the loop's own
    worker->start();
    worker->stop();
    // Lets the stopped loop wind down before the item is queued.
    clock.advance(0s);
    queue();
    await(worker->kick());
    setOnline(true);
    clock.advance(60s);
    EXPECT_EQ(deletions(), 0u);
    EXPECT_EQ(await(worker->runOnce()), 1); // a direct pass still works
}

// Closing ends any pass, also one started without a token of its own (a
// retry, a resume), and nothing starts one after.
TEST_F(OutboxLoopTest, CloseEndsTheRunningPassAndAnyLater)
{
    setOnline(false);
    server.route("DELETE", api("v1/planning/sessions/held"), Reply::held());
    enqueueDeletion("held");
    const OutboxItem queued = only();
    auto running = worker->runOnce();
    // The request must have reached the server before close(), so that a pass is really cut short
    // midway.
    server.waitForRequests(1);
    EXPECT_TRUE(worker->passRunning());
    worker->close();
    // Waits while the answer is still held, which shows that close() ended the pass and not the
    // connection closing.
    test::pumpUntil([&] { return !worker->passRunning(); });
    server.closeHeld();
    EXPECT_EQ(await(std::move(running)), 0);
    EXPECT_EQ(only(), queued) << "the item cut short is as it was";

    EXPECT_EQ(await(worker->runOnce()), 0);
    worker->start();
    setOnline(true);
    await(worker->kick());
    clock.advance(60s);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(OutboxLoopTest, KickOnAWorkerNeverStartedRunsThePassItself)
{
    setOnline(false);
    queue();
    // With no loop to wake, kick() returns once the pass is over, so the item can be checked
    // without pumping. Being offline does not hold it back.
    await(worker->kick());
    EXPECT_EQ(only().state, OutboxState::done);
}

TEST_F(OutboxLoopTest, RequestsDuringAPassMakeItRunOneMoreCycle)
{
    platform.add("ps-1", "2024-03-05", "a");
    server.route("DELETE", api("v1/planning/sessions/held"), Reply::held());
    enqueueDeletion("held");
    auto running = worker->runOnce();
    server.waitForRequests(1);
    clock.advance(1s);
    enqueueDeletion("ps-1"); // due during the cycle: not in it
    // A pass is already running, so this call returns 0 at once and leaves its work to that one.
    EXPECT_EQ(await(worker->runOnce()), 0);
    for (int i = 0; i < 3; ++i)
        await(worker->kick());
    server.answerHeld(Reply::json(204, {}));
    // The first pass counts both items: "held" from its first cycle and "ps-1" from the extra one.
    EXPECT_EQ(await(std::move(running)), 2);
    EXPECT_EQ(states(), (std::vector<std::string>{"done", "done"}));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(OutboxLoopTest, EachCycleClearsOldDoneItemsAndReturnsLeftoversToTheQueue)
{
    const auto at = [&](std::uint8_t n, OutboxState state, double age) {
        core::Uuid id;
        id.bytes[15] = n;
        // Each item has 2 attempts behind it, is next due in 600 s and was created 90000 s ago,
        // more than a day. Only `age`, the seconds since its last update, differs in time, so that
        // is what decides which done item goes.
        OutboxItem item(id, OutboxKind::deletePlanned, OutboxPayload::encode(DeletePlannedPayload{"gone"}), 2,
                        clock.wall() + 600.0, std::nullopt, state, clock.wall() - 90000.0, clock.wall() - age);
        await(outbox.enqueue(item));
    };
    at(1, OutboxState::done, 86399);
    at(2, OutboxState::done, 86400);
    at(3, OutboxState::failed, 1e7);
    at(4, OutboxState::inFlight, 10); // left by a pass that never ended
    // The leftover is sent now although it was due in 600 s: going back to the queue makes it due
    // at once.
    EXPECT_EQ(pass(), 1);
    const auto all = await(outbox.all());
    // The done item aged 86400 s is gone and the one aged 86399 s stays; the failed one stays
    // however old it is.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id.bytes[15], 1);
    EXPECT_EQ(all[1].state, OutboxState::failed);
    EXPECT_EQ(all[2].state, OutboxState::done); // sent in that same cycle
    EXPECT_EQ(all[2].attempts, 3);
}

TEST_F(OutboxLoopTest, RetentionRunsAnHourAfterStartAndEveryHour)
{
    RideRecord aborted = savedRide(1);
    aborted.state = RideState::aborted;
    // Exactly a day old, which is enough for the retention run to delete it.
    aborted.updatedAt = clock.wall() - 86400.0;
    await(rides.upsert(aborted));
    test::LogCapture log;
    worker->start();
    clock.advance(3599s);
    EXPECT_TRUE(await(rides.get(aborted.id)));
    clock.advance(1s);
    test::pumpUntil([&] { return log.contains("retention: 0 synced rides purged, 1 aborted rides deleted"); });
    EXPECT_FALSE(await(rides.get(aborted.id)));
}

TEST_F(OutboxLoopTest, ReleasingTheWorkerEndsItsLoop)
{
    queue();
    worker->start();
    deleted(1);
    // The loop is asleep in its pause here. It must not keep the worker alive meanwhile, or the
    // reset below would not end it.
    EXPECT_GT(clock.pendingSleeps(), 0u);
    worker.reset();
    clock.advance(0s);
    EXPECT_EQ(clock.pendingSleeps(), 0u);
    // The fixture's destructor calls stop() on the worker, so there has to be one.
    worker = makeWorker();
}

} // namespace
} // namespace taldo::sync::testing
