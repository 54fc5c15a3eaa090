#include "OutboxFixture.h"

#include "core/support/RecordCoding.h"
#include "core/support/Text.h"
#include "sync/RideMirror.h"

#include <deque>

namespace taldo::sync::testing {
namespace {

using Step = FakePlatform::Step;

// Uploads whose answer never reached the app, and answers about something
// else than what was sent: what the server ends up holding, what the local
// ride is linked to, and what the rides list shows after the next pull.
class OutboxLostAnswerTest : public OutboxFixture {
protected:

    // A finished ride whose start the server reads from its file.
    RideRecord ride(std::uint8_t n)
    {
        const RideRecord saved = savedRide(n);
        platform.starts[key(saved)] = core::Instant::fromUnixMilliseconds(*saved.startedAtMs).iso8601();
        return saved;
    }

    // The pull's last step, as the app runs it after an upload.
    RideMirror::Pass pull()
    {
        const RideMirror mirror(client, rides, ridesDirectory, "ath-1", settings, clock, nullptr);
        return await(mirror.run());
    }

    // The activity id of the server's first copy of the ride.
    std::optional<std::string> original(const RideRecord &ride) const
    {
        for (const auto &upload : platform.uploads)
            if (upload.rideId == key(ride) && !upload.duplicateOf)
                return upload.activityId;
        return std::nullopt;
    }

    // An answer cut after its first bytes: the connection closes mid-body.
    static Reply cut()
    {
        return Reply::verbatim("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 400\r\n"
                               "Connection: close\r\n\r\n{\"activity\":{\"id\":\"act-");
    }
    static Reply notJson() { return Reply::text(201, "<html><body>Created</body></html>", "text/html"); }
};

// The server stored the file each time it acted; the app never read its
// answer and sent the file again, as it should. The server keeps every copy
// after the first as a duplicate of it: the ride is linked to the first copy,
// and the pull that follows lists the ride once, downloading nothing.
TEST_F(OutboxLostAnswerTest, ARideSentAgainAfterItsAnswerWasLostIsListedOnce)
{
    enum class Fault { late, lateThenRetried, killed, script };
    struct Case {
        const char *what;
        Fault fault;
        std::deque<Step> steps; // the server's answers before the one that arrives
        std::size_t copies;     // what the server holds in the end
    };
    const std::vector<Case> cases{
        {"the answer came after the deadline", Fault::late, {Step::actThenHold()}, 2},
        {"the answer came after the deadline, and the athlete retried", Fault::lateThenRetried, {Step::actThenHold()}, 2},
        {"the app was killed while the file went up", Fault::killed, {}, 2},
        {"the answer was cut", Fault::script, {Step::actThen(cut())}, 2},
        {"the answer was not JSON", Fault::script, {Step::actThen(notJson())}, 2},
        {"a cut answer, one not JSON, then a 429", Fault::script,
         {Step::actThen(cut()), Step::actThen(notJson()), Step::refuse(429)}, 3},
    };
    std::uint8_t n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM outbox");
        sql("DELETE FROM ride");
        platform.uploads.clear();
        const RideRecord saved = ride(++n);
        platform.script["upload " + key(saved)] = c.steps;
        await(worker->enqueueUpload(uploadOf(saved)));

        switch (c.fault) {
        case Fault::late:
        case Fault::lateThenRetried: {
            auto first = worker->runOnce();
            test::pumpUntil([&] { return server.heldCount() == 1; });
            clock.advance(31s);
            await(std::move(first));
            server.closeHeld();
            EXPECT_EQ(only().state, OutboxState::pending);
            if (c.fault == Fault::lateThenRetried) {
                await(worker->retryNow(only().id));
            } else {
                clock.advance(4s);
                pass();
            }
            break;
        }
        case Fault::killed:
            // What the process left: the server stored the file, the item is
            // still marked as being sent.
            platform.store(key(saved), fileOf(saved));
            sql("UPDATE outbox SET state = 'inFlight'");
            pass();
            break;
        case Fault::script:
            for (std::size_t attempt = 0; attempt <= c.steps.size(); ++attempt) {
                pass();
                clock.advance(20s);
            }
            break;
        }

        EXPECT_EQ(only().state, OutboxState::done);
        EXPECT_EQ(platform.uploadsOf(key(saved)), c.copies);
        EXPECT_TRUE(original(saved));
        const auto linked = await(rides.get(saved.id));
        EXPECT_EQ(linked->state, RideState::synced);
        EXPECT_EQ(linked->activityId, original(saved)) << "linked to the first copy, not to a duplicate";

        const auto pulled = pull();
        EXPECT_EQ(pulled, (RideMirror::Pass{0, {}}));
        const auto listed = history();
        EXPECT_EQ(listed.size(), 1u);
        if (listed.size() != 1)
            continue;
        EXPECT_EQ(listed[0].id, saved.id);
        EXPECT_EQ(listed[0].activityId, original(saved));
        EXPECT_EQ(listed[0].fitPath, saved.fitPath);
    }
}

// A partition that already holds such a ride twice, as earlier versions left
// it: the ride recorded here, linked to the duplicate or to the first copy,
// and the mirror's copy of the first copy. The next pull keeps the ride
// recorded here, with all of its own, linked to the first copy, and removes
// the mirror's copy and its file; two rides recorded here stay two.
TEST_F(OutboxLostAnswerTest, ARideMirroredTwiceBeforeIsListedOnceAfterThePull)
{
    for (const bool linkedToTheDuplicate : {true, false}) {
        SCOPED_TRACE(linkedToTheDuplicate ? "linked to the duplicate" : "linked to the first copy");
        sql("DELETE FROM ride");
        platform.uploads.clear();
        RideRecord recorded = ride(7);
        recorded.sampleCount = 60;
        recorded.state = RideState::synced;
        platform.store(key(recorded), fileOf(recorded));
        platform.store(key(recorded), fileOf(recorded));
        ASSERT_EQ(platform.uploads[1].duplicateOf, "act-1");
        recorded.activityId = linkedToTheDuplicate ? "act-2" : "act-1";
        recorded.uploadedAt = clock.wall() - 40.0;
        recorded.discardAfter = clock.wall() + 86400.0;
        await(rides.upsert(recorded));

        api::TrainerRideOut entry;
        entry.id = "act-1";
        entry.kind = "free";
        entry.on = "2024-01-01";
        entry.start_time = platform.starts[key(recorded)];
        api::TrainerRideDetailOut detail;
        detail.id = "act-1";
        const auto start = RideMirror::parseStart(entry.start_time);
        ASSERT_TRUE(start);
        const auto startDate = core::Instant::fromUnixMilliseconds(start->ms);
        RideRecord copy = RideMirror::record(entry, detail, *start, "ath-1", startDate, startDate + 86400.0 * 30,
                                             clock.wall() - 30.0);
        const auto copyFile = store::Paths::fit(copy.id, ridesDirectory);
        { QFile out(QString::fromStdString(copyFile.string())); ASSERT_TRUE(out.open(QIODevice::WriteOnly)); out.write("fit"); }
        copy.fitPath = copyFile.string();
        await(rides.upsert(copy));
        ASSERT_TRUE(RideMirror::mirrored(copy));
        ASSERT_FALSE(RideMirror::mirrored(recorded));
        ASSERT_EQ(history().size(), 2u);

        EXPECT_EQ(pull(), (RideMirror::Pass{0, {}}));
        const auto listed = history();
        ASSERT_EQ(listed.size(), 1u);
        RideRecord expected = recorded;
        expected.activityId = "act-1";
        if (linkedToTheDuplicate)
            expected.updatedAt = clock.wall();
        EXPECT_EQ(listed[0], expected);
        EXPECT_TRUE(std::filesystem::exists(*recorded.fitPath));
        EXPECT_FALSE(std::filesystem::exists(copyFile));
        EXPECT_EQ(count("GET", "v1/trainer/rides/act-1"), 0u) << "nothing downloaded";
    }

    // Two rides recorded here that the server holds as duplicates of each
    // other (made from the same file elsewhere, say) stay two rides: neither
    // is relinked nor removed.
    sql("DELETE FROM ride");
    platform.uploads.clear();
    RideRecord first = ride(8);
    RideRecord second = ride(9);
    platform.store(key(first), fileOf(first));
    platform.store(key(first), fileOf(second));
    for (auto *r : {&first, &second}) {
        r->sampleCount = 60;
        r->state = RideState::synced;
        r->uploadedAt = clock.wall() - 40.0;
        r->discardAfter = clock.wall() + 86400.0;
    }
    first.activityId = "act-1";
    second.activityId = "act-2";
    await(rides.upsert(first));
    await(rides.upsert(second));
    EXPECT_EQ(pull(), (RideMirror::Pass{0, {}}));
    EXPECT_EQ(history(), (std::vector<RideRecord>{second, first}));
}

// A success answered with another activity's body: the server never stored
// this ride, so it stays waiting, is not linked, and is sent again.
TEST_F(OutboxLostAnswerTest, AnUploadAnsweredWithAnotherActivityIsSentAgain)
{
    const RideRecord earlier = ride(1);
    await(worker->enqueueUpload(uploadOf(earlier)));
    EXPECT_EQ(pass(), 1);
    ASSERT_EQ(await(rides.get(earlier.id))->activityId, "act-1");

    const RideRecord later = ride(2);
    api::TrainerUploadOut other;
    other.activity.id = "act-1";
    other.activity.source = "trainer";
    platform.script["upload " + key(later)] = {Step::refuse(201, json(other))};
    await(worker->enqueueUpload(uploadOf(later)));
    EXPECT_EQ(pass(), 1);
    auto items = await(outbox.all());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].state, OutboxState::pending);
    EXPECT_EQ(items[1].attempts, 1);
    EXPECT_EQ(items[1].lastError, std::string(OutboxWorker::otherActivityAnswer));
    auto waiting = await(rides.get(later.id));
    EXPECT_EQ(waiting->state, RideState::syncPending);
    EXPECT_EQ(waiting->activityId, std::nullopt);
    EXPECT_EQ(waiting->discardAfter, std::nullopt);
    EXPECT_EQ(platform.uploadsOf(key(later)), 0u);

    clock.advance(4s);
    EXPECT_EQ(pass(), 1);
    items = await(outbox.all());
    EXPECT_EQ(items[1].state, OutboxState::done);
    EXPECT_EQ(await(rides.get(later.id))->activityId, "act-2");
    EXPECT_EQ(await(rides.get(earlier.id))->activityId, "act-1");
}

// A change of a planned session answered with another session's body: the
// change was not applied; it stays waiting and is sent again.
TEST_F(OutboxLostAnswerTest, AnEditAnsweredWithAnotherSessionIsSentAgain)
{
    platform.add("ps-1", "2024-03-05", "Umbral").name = "Umbral";
    platform.add("ps-2", "2024-03-06", "Otra").name = "Otra";
    platform.script["patch ps-1"] = {Step::refuse(200, json(platform.sessions.at("ps-2")))};
    PatchPlannedPayload patch{"ps-1", {}};
    patch.body.name = "Umbral cinco";
    await(worker->enqueue(OutboxKind::patchPlanned, OutboxPayload::encode(patch)));
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(only().state, OutboxState::pending);
    EXPECT_EQ(only().attempts, 1);
    EXPECT_EQ(only().lastError, std::string(OutboxWorker::otherSessionAnswer));
    EXPECT_EQ(platform.sessions.at("ps-1").name, "Umbral");

    clock.advance(4s);
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(platform.sessions.at("ps-1").name, "Umbral cinco");
}

} // namespace
} // namespace taldo::sync::testing
