/*
 * Sends one or two queued items at a time through the outbox worker to a loopback server and
 * checks what is left behind: the item's state and message, the ride row, the cached sessions and
 * the requests the server saw. A test queues its items, may then alter the database, the files or
 * the server's answers, and calls pass() to have what is due sent. Creations take up the most
 * cases, because the worker looks for an earlier result before it posts: first the recorded id,
 * then the server's calendar, then the cache.
 */
#include "OutboxFixture.h"

#include "api/models/TrainerSessionsOut.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"

namespace taldo::sync::testing {
namespace {

// Parsed from upper case, while the local key in creation() spells the same id in lower case.
const core::Uuid workout = *core::Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

class OutboxSendTest : public OutboxFixture {
protected:
    // Neither session has a done entry, so a test can tell which one an upload filled in. Each
    // call builds a new value, which also serves as the untouched original in a comparison.
    api::TrainerSessionsOut cachedSessions()
    {
        api::TrainerSessionsOut sessions;
        sessions.today = "2024-01-01";
        for (const char *id : {"pl-1", "pl-2"}) {
            api::TrainerSessionOut s;
            s.id = id;
            s.date = "2024-01-01";
            s.source = "plan";
            sessions.items.push_back(s);
        }
        return sessions;
    }

    // The local key is the same for every revision, so all these creations share one record of the
    // created id, while their markers differ. The payload's constructor puts the marker into the
    // body's description, which other tests copy into sessions of their own.
    CreatePlannedPayload creation(int revision = 3)
    {
        api::PlanSessionIn body;
        body.date = "2024-03-05";
        body.name = "Umbral";
        body.sport = "cycling";
        return CreatePlannedPayload(body, "3f2504e0-4f89-41d3-9a0c-0305e82c3301:2024-03-05", workout, revision);
    }

    void enqueueCreation(int revision = 3)
    {
        await(worker->enqueue(OutboxKind::createPlanned, OutboxPayload::encode(creation(revision))));
    }

    // Empty until a pass has recorded which session the creation led to.
    std::optional<std::string> createdFor() { return cached<std::string>(OutboxWorker::createdKey(creation().localKey)); }
};

TEST_F(OutboxSendTest, AnUploadMarksTheRideSyncedAndThePlannedSessionDone)
{
    const RideRecord ride = savedRide(1, 3600);
    await(cache.put("trainer.sessions", cachedSessions()));
    await(settings.set("retention.days", std::int64_t(7)));
    await(worker->enqueueUpload(uploadOf(ride, "pl-2")));
    // Another writer changes the summary while the file goes up.
    server.route("POST", api("v1/trainer/activities"), [&](const auto &) {
        // Runs inside the server's handler, so the row changes after the upload was queued and
        // before its answer is handled. If the worker then saved a copy of the ride read earlier,
        // kj would be lost.
        sql("UPDATE ride SET summary = '{\"elapsed_s\":3600,\"kj\":700,\"stepAverages\":[],\"timeInZones_s\":[]}'");
        api::TrainerUploadOut answer;
        answer.activity.id = "act-1";
        answer.activity.start_time = core::Instant::fromUnixMilliseconds(*ride.startedAtMs).iso8601();
        return ok(answer);
    });
    // Moves the clock off the time of queueing, so the stamps checked below can only match the
    // time of the pass.
    clock.advance(2s);
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(only().state, OutboxState::done);
    const auto synced = await(rides.get(ride.id));
    EXPECT_EQ(synced->state, RideState::synced);
    EXPECT_EQ(synced->activityId, "act-1");
    EXPECT_EQ(synced->uploadedAt, clock.wall());
    EXPECT_EQ(synced->updatedAt, clock.wall());
    // The setting of 7 days gives 7 * 86400 = 604800 seconds, counted from the upload and not from
    // the ride.
    EXPECT_EQ(*synced->discardAfter - *synced->uploadedAt, 604800);
    EXPECT_EQ(synced->summary->kj, 700); // the other writer's field survives
    const auto sessions = cached<api::TrainerSessionsOut>("trainer.sessions");
    api::TrainerDoneOut done;
    done.activity_id = "act-1";
    done.on_trainer = true;
    done.source = "trainer";
    done.status = "done";
    done.duration_s = 3600;
    EXPECT_EQ(sessions->items[1].done, done);
    EXPECT_EQ(sessions->items[1].done_activity_id, "act-1");
    // The payload names pl-2, so pl-1 must come out exactly as it was put in.
    EXPECT_EQ(sessions->items[0], cachedSessions().items[0]);
    EXPECT_EQ(calls, std::vector<std::string>{"uploaded " + ride.id.toString()});
    ASSERT_EQ(atUpload.size(), 1u);
    EXPECT_EQ(atUpload[0].state, OutboxState::done); // saved before the callback
}

TEST_F(OutboxSendTest, AnUploadWhoseRideWentAwayStillSucceeds)
{
    const RideRecord ride = savedRide(1);
    await(cache.put("trainer.sessions", cachedSessions()));
    await(worker->enqueueUpload(uploadOf(ride, "pl-1")));
    // Removes the row after queueing. The upload can still go out because the payload was built
    // beforehand and the FIT file stays on disk.
    await(rides.remove(ride.id));
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(await(rides.get(ride.id)), std::nullopt); // not brought back
    const auto entry = cached<api::TrainerSessionsOut>("trainer.sessions")->items[0];
    // The session is marked done all the same, but with the ride gone there is no duration to put
    // in.
    EXPECT_EQ(entry.done->duration_s, std::nullopt);
    EXPECT_EQ(platform.uploads.size(), 1u);
    EXPECT_EQ(platform.uploads[0].plannedId, "pl-1");
    EXPECT_EQ(platform.uploads[0].fit, fileOf(ride));

    // Without settings the rides keep 30 days; without a planned id the cache is left alone.
    worker = makeWorker(auth.get(), std::nullopt, ridesDirectory);
    const RideRecord other = savedRide(2);
    // A lone bracket is not complete JSON, so the cached sessions can no longer be decoded. This
    // upload has no planned id and must still finish and stamp its ride.
    sql("UPDATE cache SET value = CAST('[' AS BLOB) WHERE key = 'trainer.sessions'");
    await(worker->enqueueUpload(uploadOf(other)));
    pass();
    const auto synced = await(rides.get(other.id));
    // 30 * 86400 seconds, the period used when the worker has no settings to read.
    EXPECT_EQ(*synced->discardAfter - *synced->uploadedAt, 2592000);
    EXPECT_EQ(states(), (std::vector<std::string>{"done", "done"}));
}

TEST_F(OutboxSendTest, AMissingFileOrAFailedBookkeepingEndsTheAttempt)
{
    const RideRecord ride = savedRide(1);
    await(worker->enqueueUpload(uploadOf(ride)));
    // The payload still points to the old path, so the attempt ends before any request. The item
    // becomes failed and not pending: waiting would not bring the file back.
    std::filesystem::rename(*ride.fitPath, *ride.fitPath + ".moved");
    pass();
    EXPECT_EQ(only().state, OutboxState::failed);
    EXPECT_EQ(only().lastError, "No se encontró el archivo FIT");
    EXPECT_TRUE(server.requests().empty());

    std::filesystem::rename(*ride.fitPath + ".moved", *ride.fitPath);
    // Each update of a ride row now aborts. The server accepts the upload, but the result cannot
    // be written locally, so the item has to go back to pending and not to done.
    sql("CREATE TRIGGER refuse_ride BEFORE UPDATE ON ride BEGIN SELECT RAISE(ABORT, 'refused'); END");
    await(worker->retryNow(only().id));
    EXPECT_EQ(only().state, OutboxState::pending);
    EXPECT_EQ(only().lastError, "No se pudo actualizar la sesión local; se reintentará");
    sql("DROP TRIGGER refuse_ride");
    // Lets the retry fall due, since a pass sends what is due by the clock.
    clock.advance(3s);
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(platform.uploadsOf(core::text::lowercased(ride.id.toString())), 2u); // sent again, accepted twice
    // The first copy was stored before the local update failed, so the second send is answered as
    // a repeat of act-1 and the ride does not end up as two activities.
    EXPECT_EQ(platform.uploads[1].duplicateOf, "act-1");
}

TEST_F(OutboxSendTest, DeletingAGoneSessionIsDoneEditingItFails)
{
    // No session ps-gone was added to the platform. The deletion already has what it wants, while
    // the edit has nothing left to apply to. The deletion is queued a second earlier and is the
    // one read at index 0.
    enqueueDeletion("ps-gone");
    clock.advance(1s);
    PatchPlannedPayload patch{"ps-gone", {}};
    patch.body.name = "x";
    await(worker->enqueue(OutboxKind::patchPlanned, OutboxPayload::encode(patch)));
    pass();
    const auto all = await(outbox.all());
    EXPECT_EQ(all[0].state, OutboxState::done);
    EXPECT_EQ(all[1].state, OutboxState::failed);
    EXPECT_EQ(all[1].lastError, "Ya no existe en TALDO");
}

TEST_F(OutboxSendTest, ACreationRecordsItsSessionAndIsNeverMadeTwice)
{
    enqueueCreation();
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
    ASSERT_EQ(platform.sessions.size(), 1u);
    const api::PlanSession &made = platform.sessions.begin()->second;
    // The body had no description of its own, so the marker is all there is.
    EXPECT_EQ(made.description, creation().marker());
    EXPECT_EQ(createdFor(), made.id);
    EXPECT_EQ(cached<api::PlanSession>(OutboxWorker::sessionKey(made.id))->id, made.id);
    EXPECT_EQ(server.count("GET", api("v1/planning/calendar")), 1u); // looked first, found nothing

    // With the id recorded no request is made at all.
    sql("DELETE FROM outbox");
    // A new item id with the same local key: the recorded session is found by that key, not by the
    // item. The row goes straight into the outbox as pending with no attempts.
    await(outbox.enqueue(OutboxItem(core::Uuid::random(), OutboxKind::createPlanned, OutboxPayload::encode(creation()),
                                    0, std::nullopt, std::nullopt, OutboxState::pending, clock.wall())));
    const auto before = server.requests().size();
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(server.requests().size(), before);
}

// The calendar holds several candidates for the day, as if an earlier creation had arrived and its
// answer had been lost. The marker counts when it stands on a line of its own, with spaces or tabs
// around it and other text above and below, as in ps-b.
TEST_F(OutboxSendTest, ALostCreationAnswerIsFoundByItsMarker)
{
    const std::string marker = *creation().marker();
    platform.add("ps-a", "2024-03-05", "Otra");
    platform.add("ps-b", "2024-03-05", "Texto\n \t" + marker + " \nmás texto");
    platform.add("ps-c", "2024-03-05", marker);
    platform.add("ps-case", "2024-03-05", "TALDO ZIDEZED" + marker.substr(13));
    enqueueCreation();
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(createdFor(), "ps-b"); // the first in the calendar's order
    EXPECT_EQ(platform.created, 0);
    EXPECT_TRUE(cached<api::PlanSession>(OutboxWorker::sessionKey("ps-a"))); // every fetched session is kept
    // The search ended at ps-b, so ps-c was never fetched although its description is the bare
    // marker.
    EXPECT_FALSE(cached<api::PlanSession>(OutboxWorker::sessionKey("ps-c")));
}

TEST_F(OutboxSendTest, OtherRevisionsCaseAndDaysDoNotMatch)
{
    // ps-rev has the right day but the marker of revision 2, and ps-day has the right marker a day
    // late. With neither accepted, the platform makes a session, and ps-1 is the first id it gives
    // out.
    const CreatePlannedPayload other = creation(2);
    platform.add("ps-rev", "2024-03-05", other.body.description);
    platform.add("ps-day", "2024-03-06", creation().body.description);
    enqueueCreation();
    pass();
    EXPECT_EQ(platform.created, 1);
    EXPECT_EQ(createdFor(), "ps-1");
}

TEST_F(OutboxSendTest, WhenTheServerCannotBeSearchedTheCacheIs)
{
    const std::string marker = *creation().marker();
    // A session only the cache knows, behind a calendar that no longer reads and one of another day.
    api::PlanCalendar calendar;
    api::PlanCalendarPlanned planned;
    planned.id = "ps-locked";
    planned.day = "2024-03-05";
    planned.editable = false;
    calendar.planned = {planned};
    api::PlanCalendar otherDay = calendar;
    otherDay.planned[0].day = "2024-03-06";
    otherDay.planned[0].id = "ps-other";
    await(cache.put("calendar.2024-03-01.2024-03-03", calendar));
    // Damages the entry after a normal put, so the search has to get past a calendar it cannot
    // decode to reach the one for 4 to 10 March.
    sql("UPDATE cache SET value = CAST('{' AS BLOB) WHERE key = 'calendar.2024-03-01.2024-03-03'");
    await(cache.put("calendar.2024-03-04.2024-03-10", calendar));
    await(cache.put("calendar.2024-03-06.2024-03-06", otherDay));
    api::PlanSession locked;
    locked.id = "ps-locked";
    locked.description = "Bloqueada\n" + marker;
    // The calendar entry gives only the id and the day; the marker is in the session stored under
    // its own key. Both are needed for the match.
    await(cache.put(OutboxWorker::sessionKey("ps-locked"), locked));
    server.route("GET", api("v1/planning/calendar"), Reply::resetting(Reply::Reset::beforeReading));
    enqueueCreation();
    pass();
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(createdFor(), "ps-locked");

    // Neither the server nor the cache: the network problem decides.
    sql("DELETE FROM outbox");
    // Clears the created id recorded above as well. Left in place, it would complete the second
    // creation without any search.
    sql("DELETE FROM cache");
    enqueueCreation();
    pass();
    EXPECT_EQ(only().state, OutboxState::pending);
    EXPECT_EQ(only().lastError, "Sin conexión");
    // With no way to tell whether the session exists, nothing is posted and the item waits, since
    // posting now could make a second one.
    EXPECT_EQ(platform.created, 0);
}

TEST(OutboxKeys, AreThePlainConcatenations)
{
    const std::string key = OutboxWorker::createdKey("3f2504e0-4f89-41d3-9a0c-0305e82c3301:2024-03-05");
    EXPECT_EQ(key, "planned.created.3f2504e0-4f89-41d3-9a0c-0305e82c3301:2024-03-05");
    // 16 characters of prefix, 36 of id, a colon and 10 of date make 63.
    EXPECT_EQ(key.size(), 63u);
    // The slash is kept as it is: ids are not escaped in keys.
    EXPECT_EQ(OutboxWorker::sessionKey("a/b"), "planned.session.a/b");
}

} // namespace
} // namespace taldo::sync::testing
