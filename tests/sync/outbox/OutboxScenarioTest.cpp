#include "OutboxFixture.h"

#include "core/support/RecordCoding.h"
#include "core/support/Text.h"

namespace taldo::sync::testing {
namespace {

using Step = FakePlatform::Step;

class OutboxScenarioTest : public OutboxFixture {
protected:
    OutboxItem itemFor(const RideRecord &ride)
    {
        for (const auto &item : await(outbox.all()))
            if (item.kind == OutboxKind::uploadRide &&
                OutboxPayload::decode<UploadRidePayload>(item.payload).rideId == ride.id)
                return item;
        ADD_FAILURE() << "no upload item";
        return {};
    }

    std::vector<OutboxItem> itemsOf(OutboxKind kind)
    {
        std::vector<OutboxItem> out;
        for (const auto &item : await(outbox.all()))
            if (item.kind == kind)
                out.push_back(item);
        return out;
    }

    static std::string key(const RideRecord &ride) { return "upload " + core::text::lowercased(ride.id.toString()); }

    bool all(OutboxState state)
    {
        const auto items = await(outbox.all());
        return std::all_of(items.begin(), items.end(), [&](const OutboxItem &i) { return i.state == state; });
    }
};

TEST_F(OutboxScenarioTest, EveryChangeReachesTheServerOnceThroughFaults)
{
    const RideRecord a = savedRide(1);
    const RideRecord b = savedRide(2);
    const RideRecord c = savedRide(3);
    platform.script[key(a)] = {Step::refuse(503), Step::refuse(503)};
    platform.script[key(b)] = {Step::actThenReset(), Step::drop()};
    platform.script[key(c)] = {Step::refuse(401)};
    platform.script["create"] = {Step::actThenReset(), Step::drop()};
    platform.add("ps-edit", "2024-03-04", "Editar");
    platform.add("ps-del", "2024-03-04", "Borrar");
    platform.script["patch ps-edit"] = {Step::actThenHold()};

    setOnline(false);
    worker->start();
    // Queued a millisecond apart, so that they are sent in this order.
    const auto next = [this] { clock.advance(1ms); };
    for (const auto *ride : {&a, &b, &c}) {
        await(worker->enqueueUpload(uploadOf(*ride)));
        next();
    }
    api::PlanSessionIn body;
    body.date = "2024-03-05";
    body.name = "Umbral";
    body.sport = "cycling";
    const core::Uuid workout = core::Uuid::random();
    const CreatePlannedPayload creation(body, core::text::lowercased(workout.toString()) + ":2024-03-05", workout, 4);
    await(worker->enqueue(OutboxKind::createPlanned, OutboxPayload::encode(creation)));
    next();
    PatchPlannedPayload patch{"ps-edit", {}};
    patch.body.name = "Editada";
    await(worker->enqueue(OutboxKind::patchPlanned, OutboxPayload::encode(patch)));
    next();
    enqueueDeletion("ps-del");
    next();
    enqueueDeletion("ps-del"); // the second one meets a session already gone
    await(worker->kick());
    clock.advance(0s);
    EXPECT_TRUE(server.requests().empty()); // offline: nothing is sent

    // Back online: a pass, held at the patch until its answer times out.
    const core::Instant firstPass = clock.wall();
    setOnline(true);
    test::pumpUntil([&] { return server.heldCount() == 1; });
    const OutboxItem afterFirst = itemFor(a);
    EXPECT_EQ(afterFirst.attempts, 1);
    EXPECT_GE(afterFirst.nextAttempt - firstPass, 2);
    EXPECT_LE(afterFirst.nextAttempt - firstPass, 3);
    EXPECT_EQ(itemFor(b).lastError, "Sin conexión");
    EXPECT_EQ(itemFor(c).state, OutboxState::done);
    EXPECT_EQ(server.count("POST", "/sb/auth/v1/token"), 1u);

    // The patch gives up after 30 s without an answer; the timer asked for
    // another cycle meanwhile, which sends what is due again.
    clock.advance(30s);
    test::pumpUntil([&] { return itemFor(a).attempts == 2 && itemsOf(OutboxKind::createPlanned)[0].state == OutboxState::done; });
    const OutboxItem afterSecond = itemFor(a);
    EXPECT_GE(afterSecond.nextAttempt - afterSecond.updatedAt, 4);
    EXPECT_LE(afterSecond.nextAttempt - afterSecond.updatedAt, 5);
    EXPECT_EQ(itemFor(b).state, OutboxState::done);
    EXPECT_EQ(itemsOf(OutboxKind::patchPlanned)[0].lastError, "Sin conexión");

    clock.advance(15s); // the next timed pass
    test::pumpUntil([&] { return all(OutboxState::done); });
    const std::size_t sent = server.requests().size();
    clock.advance(60s);
    runtime::runPending();
    EXPECT_EQ(server.requests().size(), sent); // nothing after its success was recorded

    for (const auto *ride : {&a, &b, &c}) {
        const auto stored = await(rides.get(ride->id));
        EXPECT_EQ(itemFor(*ride).state, OutboxState::done);
        EXPECT_EQ(stored->state, RideState::synced);
        EXPECT_EQ(*stored->discardAfter - *stored->uploadedAt, 30 * 86400.0);
        const auto rideId = core::text::lowercased(ride->id.toString());
        const auto file = fileOf(*ride);
        const QByteArray bytes(reinterpret_cast<const char *>(file.data()), qsizetype(file.size()));
        std::size_t attempts = 0;
        for (const auto &r : server.requests()) {
            if (r.path() != api("v1/trainer/activities") || !r.body.contains(QByteArray::fromStdString(rideId)))
                continue;
            ++attempts;
            EXPECT_TRUE(r.body.contains(bytes)); // every send carries the same file
        }
        EXPECT_EQ(attempts, ride == &c ? 2u : 3u); // B's lost attempt was sent twice by Qt
        // The server kept the same bytes; its first copy is the one
        // recorded, the later ones being duplicates of it.
        std::optional<std::string> first;
        for (const auto &upload : platform.uploads) {
            if (upload.rideId != rideId)
                continue;
            EXPECT_EQ(upload.fit, file);
            if (!first)
                first = upload.activityId;
            else
                EXPECT_EQ(upload.duplicateOf, first);
        }
        EXPECT_EQ(stored->activityId, first);
    }
    std::vector<FakePlatform::Upload> ofB;
    for (const auto &upload : platform.uploads)
        if (upload.rideId == core::text::lowercased(b.id.toString()))
            ofB.push_back(upload);
    ASSERT_EQ(ofB.size(), 2u); // stored before its answer was lost, then again as a repeat
    EXPECT_EQ(ofB[1].duplicateOf, ofB[0].activityId);
    EXPECT_EQ(platform.uploads.size(), 4u);
    ASSERT_EQ(platform.created, 1);
    EXPECT_EQ(cached<std::string>(OutboxWorker::createdKey(creation.localKey)), "ps-1");
    EXPECT_EQ(platform.sessions.at("ps-edit").name, "Editada");
    EXPECT_EQ(platform.deleted, std::vector<std::string>{"ps-del"});
    EXPECT_EQ(calls.size(), 3u); // one background pull asked for per upload
    server.closeHeld();
}

TEST_F(OutboxScenarioTest, AStopMidUploadAndARestartLoseNothing)
{
    const RideRecord ride = savedRide(1);
    server.route("POST", api("v1/trainer/activities"), Reply::held());
    await(worker->enqueueUpload(uploadOf(ride)));
    const OutboxItem queued = only();
    worker->start();
    server.waitForRequests(1);
    EXPECT_EQ(only().state, OutboxState::inFlight);
    worker->stop();
    test::pumpUntil([&] { return only().state != OutboxState::inFlight; });
    EXPECT_EQ(only(), queued);

    // A process that ended mid-send leaves the item in flight; the next worker
    // sends it in its first cycle, with the attempt counted.
    sql("UPDATE outbox SET state = 'inFlight'");
    server.route("POST", api("v1/trainer/activities"), [&](const auto &r) {
        api::TrainerUploadOut answer;
        answer.activity.id = "act-" + std::to_string(r.body.size());
        answer.activity.start_time = core::Instant::fromUnixMilliseconds(*ride.startedAtMs).iso8601();
        // The server serves what it made: the resumed upload may have gone before.
        api::TrainerRideDetailOut detail;
        detail.id = answer.activity.id;
        detail.start_time = answer.activity.start_time;
        server.route("GET", api("v1/trainer/rides/" + detail.id), ok(detail));
        return ok(answer);
    });
    worker = makeWorker();
    worker->start();
    test::pumpUntil([&] { return only().state == OutboxState::done; });
    EXPECT_EQ(only().attempts, 1);
    EXPECT_EQ(await(rides.get(ride.id))->state, RideState::synced);
}

} // namespace
} // namespace taldo::sync::testing
