#include "AppFixture.h"

#include "store/OutboxRepository.h"
#include "store/RideRepository.h"
#include "sync/DeletePlannedPayload.h"

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// What happens to a partition's outbox and rides before the model starts.
class Partitions : public AppFixture {
protected:
    // An aborted ride last changed three days ago: the housekeeping deletes it.
    core::Uuid oldAbortedRide(const std::string &athlete)
    {
        store::Database db(store::Paths::database(athlete));
        store::RideRecord ride;
        ride.id = core::Uuid::random();
        ride.athleteId = athlete;
        ride.state = store::RideState::aborted;
        ride.updatedAt = clock->wall() - 3 * 86400.0;
        runtime::syncWait(store::RideRepository(db).upsert(ride));
        return ride.id;
    }

    void queuedDeletion(const std::string &athlete)
    {
        store::Database db(store::Paths::database(athlete));
        const std::string payload = core::json::encodeText(sync::DeletePlannedPayload{"ps-9"});
        runtime::syncWait(store::OutboxRepository(db).enqueue(
            store::OutboxItem(core::Uuid::random(), store::OutboxKind::deletePlanned,
                              store::sql::Bytes(payload.begin(), payload.end()), 0, std::nullopt, std::nullopt,
                              store::OutboxState::pending, clock->wall())));
    }

    bool rideKept(AppModel &app, const core::Uuid &id)
    {
        return runtime::syncWait(app.rides()->get(id)).has_value();
    }
};

// The guest's worker is built and its housekeeping runs once, but its loop
// never starts: nothing queued is sent.
TEST_F(Partitions, GuestOutboxIsKeptLocal)
{
    fs::create_directories(partition("guest"));
    const auto ride = oldAbortedRide("guest");
    queuedDeletion("guest");
    taldo::test::LogCapture log;
    AppModel &app = started();
    ASSERT_TRUE(app.outboxWorker());
    const std::string deleted = "retention: 0 synced rides purged, 1 aborted rides deleted";
    auto deletions = [&] {
        const auto lines = log.messages("outbox");
        return std::count(lines.begin(), lines.end(), deleted);
    };
    taldo::test::pumpUntil([&] { return deletions() == 1; });
    EXPECT_FALSE(rideKept(app, ride));
    clock->advance(60s);
    EXPECT_EQ(server.count("DELETE", "/api/v1/planning/sessions/ps-9"), 0u);
    EXPECT_EQ(deletions(), 1);
}

// With an account the loop starts: its first pass sends what was queued.
TEST_F(Partitions, AthleteOutboxSends)
{
    signedInBefore();
    fs::create_directories(partition("u-1"));
    queuedDeletion("u-1");
    server.route("DELETE", "/api/v1/planning/sessions/ps-9", Reply::json(204, ""));
    AppModel &app = started();
    ASSERT_TRUE(app.outboxWorker());
    taldo::test::pumpUntil([&] { return server.count("DELETE", "/api/v1/planning/sessions/ps-9") == 1; });
}

// Switching to the athlete: the guest's worker and repositories are gone
// before the athlete's database opens.
TEST_F(Partitions, GuestWorkerStopsBeforeTheAthleteOpens)
{
    AppModel &app = started();
    verifyAnswers();
    std::vector<std::string> order;
    QObject::connect(&app, &AppModel::outboxWorkerChanged, [&] { order.push_back(app.outboxWorker() ? "worker" : "no worker"); });
    QObject::connect(&app, &AppModel::dbChanged, [&] { order.push_back(app.db() ? "db" : "no db"); });
    EXPECT_EQ(runtime::syncWait(app.signIn("ana@example.org", "123456")), std::nullopt);
    EXPECT_EQ(order, (std::vector<std::string>{"no worker", "no db", "db", "worker"}));
}

} // namespace
} // namespace taldo::app::test
