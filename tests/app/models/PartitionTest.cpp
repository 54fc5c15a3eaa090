#include "AppFixture.h"

#include "runtime/LogFile.h"
#include "runtime/LogSink.h"
#include "store/OutboxRepository.h"
#include "store/RideRepository.h"
#include "support/FileModes.h"
#include "sync/DeletePlannedPayload.h"

#include <fstream>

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

// An earlier version left the data folder, the log, the partitions and the
// rides readable by every user of the machine: from the start on, they and
// everything new are the user's only.
TEST_F(Partitions, WhatAnEarlierVersionLeftOpenIsTightenedAtStart)
{
    const taldo::test::Umask usual;
    const fs::path log = runtime::LogFile::defaultPath().toStdString();
    const fs::path folder = log.parent_path();
    fs::create_directories(partition("guest") / "rides");
    fs::create_directories(partition("u-9") / "rides");
    oldAbortedRide("u-9");
    for (const fs::path &file : {log, partition("guest") / "rides/A.journal", partition("guest") / "rides/A.fit",
                                 partition("u-9") / "rides/B.fit"})
        std::ofstream(file) << "x";
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(folder, fs::perms(0755));

    runtime::LogSink::install(std::make_shared<runtime::LogFile>(runtime::LogFile::defaultPath()));
    AppModel &app = started();
    runtime::LogSink::uninstall();
    ASSERT_TRUE(app.db());

    const auto kept = taldo::test::modesUnder(folder);
    for (const auto &entry : kept)
        EXPECT_EQ(entry.mode, entry.folder ? 0700u : 0600u) << taldo::test::listing(kept);
    const auto has = [&](const fs::path &path) {
        return std::any_of(kept.begin(), kept.end(), [&](const auto &e) { return e.path == path; });
    };
    EXPECT_TRUE(has(log));
    EXPECT_TRUE(has(store::Paths::database("u-9")));
    EXPECT_TRUE(has(store::Paths::database("guest").string() + "-wal"));
}

} // namespace
} // namespace taldo::app::test
