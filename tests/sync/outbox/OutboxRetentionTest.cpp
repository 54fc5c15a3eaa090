/*
 * Checks housekeeping, which frees the space of rides that are no longer needed. A synced ride
 * past its discard time is purged: files and samples go, while the record and its summary stay. An
 * aborted ride is deleted altogether. An upload still on its way protects its ride, files outside
 * the rides folder are left alone, and a ride that fails does not end the run. Each run that did
 * something closes with one log line holding both counts.
 */
#include "OutboxFixture.h"

#include "core/support/RecordCoding.h"
#include "support/LogCapture.h"

namespace taldo::sync::testing {
namespace {

class OutboxRetentionTest : public OutboxFixture {
protected:
    // Read once from the test clock and also passed to housekeeping, so the limits below can be
    // hit to the second.
    const core::Instant now = clock.wall();

    // A finished ride with its FIT file, journal and one chunk of samples.
    RideRecord finished(std::uint8_t n, RideState state, std::optional<double> discardIn, double updatedAgo = 0)
    {
        RideRecord ride = savedRide(n);
        ride.state = state;
        ride.activityId = "act-" + std::to_string(n);
        // discardIn is in seconds from now: 0 is due at this very moment, a negative value is
        // past, and none leaves the ride without a discard time.
        ride.discardAfter = discardIn ? std::optional(now + *discardIn) : std::nullopt;
        ride.updatedAt = now - updatedAgo;
        await(rides.upsert(ride));
        await(rides.appendChunk(ride.id, 0, {core::FitSample{}}));
        // The local file object closes, and so writes out its content, when the function returns.
        QFile journal(QString::fromStdString(store::Paths::journal(ride.id, ridesDirectory).string()));
        EXPECT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("{}\n");
        return ride;
    }

    bool filesOf(const RideRecord &ride)
    {
        const bool fit = std::filesystem::exists(store::Paths::fit(ride.id, ridesDirectory));
        const bool journal = std::filesystem::exists(store::Paths::journal(ride.id, ridesDirectory));
        // The two files are expected to come and go together; a ride that lost just one of them
        // fails the test here.
        EXPECT_EQ(fit, journal);
        return fit;
    }

    bool samplesOf(const RideRecord &ride) { return !await(rides.samples(ride.id)).empty(); }
};

TEST_F(OutboxRetentionTest, SyncedRidesArePurgedAtTheirDiscardTime)
{
    const RideRecord due = finished(1, RideState::synced, 0);
    const RideRecord later = finished(2, RideState::synced, 1);
    // Long past its discard time, but without an activity id nothing ties it to an uploaded
    // activity, so it has to be kept.
    RideRecord unlinked = finished(3, RideState::synced, -10);
    unlinked.activityId.reset();
    await(rides.upsert(unlinked));
    test::LogCapture log;
    await(worker->housekeeping(now));
    const auto purged = await(rides.get(due.id));
    EXPECT_EQ(purged->fitPath, std::nullopt);
    EXPECT_EQ(purged->discardAfter, std::nullopt);
    // The summary outlives the purge, so the ride can still be listed without its files.
    EXPECT_EQ(purged->summary, due.summary);
    EXPECT_EQ(purged->state, RideState::synced);
    EXPECT_FALSE(filesOf(due));
    EXPECT_FALSE(samplesOf(due));
    for (const auto &kept : {later, unlinked}) {
        EXPECT_EQ(await(rides.get(kept.id)), kept);
        EXPECT_TRUE(filesOf(kept));
        EXPECT_TRUE(samplesOf(kept));
    }
    EXPECT_EQ(log.messages("outbox"), std::vector<std::string>{"retention: 1 synced rides purged, 0 aborted rides deleted"});

    // A second run finds nothing to do and says nothing.
    test::LogCapture quiet;
    await(worker->housekeeping(now));
    EXPECT_EQ(quiet.messages("outbox"), std::vector<std::string>{});
}

TEST_F(OutboxRetentionTest, AbortedRidesGoADayAfterTheirLastUpdate)
{
    // One second short of a day, so it stays; the next one is exactly a day old and goes, the
    // limit being inclusive.
    const RideRecord young = finished(1, RideState::aborted, std::nullopt, 86399);
    const RideRecord old = finished(2, RideState::aborted, std::nullopt, 86400);
    // A discard time, where there is one, decides instead of the age: this ride was last updated
    // over eleven days ago but has 10 seconds left, while the next was updated just now and its
    // time has passed.
    const RideRecord kept = finished(3, RideState::aborted, 10, 1e6);
    const RideRecord passed = finished(4, RideState::aborted, -1, 0);
    await(worker->housekeeping(now));
    EXPECT_TRUE(await(rides.get(young.id)));
    EXPECT_TRUE(await(rides.get(kept.id)));
    for (const auto &gone : {old, passed}) {
        EXPECT_EQ(await(rides.get(gone.id)), std::nullopt);
        EXPECT_FALSE(filesOf(gone));
        EXPECT_FALSE(samplesOf(gone));
    }
}

TEST_F(OutboxRetentionTest, AnUploadOnItsWayProtectsItsRide)
{
    // A failed or done upload no longer needs the FIT file, so the ride may go. In the other three
    // states the file may still have to be sent.
    const std::vector<std::pair<OutboxState, bool>> rows{{OutboxState::pending, true}, {OutboxState::inFlight, true},
                                                         {OutboxState::blocked, true}, {OutboxState::failed, false},
                                                         {OutboxState::done, false}};
    std::uint8_t n = 0;
    for (const auto &[state, protects] : rows) {
        const RideRecord ride = finished(++n, RideState::aborted, -1);
        await(outbox.enqueue(OutboxItem(core::Uuid::random(), OutboxKind::uploadRide, OutboxPayload::encode(uploadOf(ride)),
                                        0, std::nullopt, std::nullopt, state, now)));
        await(worker->housekeeping(now));
        EXPECT_EQ(await(rides.get(ride.id)).has_value(), protects) << core::toString(state);
    }
}

TEST_F(OutboxRetentionTest, OnlyFilesInsideTheRidesFolderAreRemoved)
{
    const std::filesystem::path victim = folder / "victim.fit";
    // The temporary creates an empty file and closes it at the end of the statement.
    QFile(QString::fromStdString(victim.string())).open(QIODevice::WriteOnly);
    RideRecord escaping = finished(1, RideState::synced, -1);
    // The path begins with the rides folder but leads out of it, so comparing the beginning of the
    // text would not be enough.
    escaping.fitPath = (ridesDirectory / "../victim.fit").string();
    await(rides.upsert(escaping));
    // Files that are already gone are no error: this ride is deleted and counted, and no line is
    // logged for it.
    RideRecord missing = finished(2, RideState::aborted, -1);
    std::filesystem::remove(*missing.fitPath);
    std::filesystem::remove(store::Paths::journal(missing.id, ridesDirectory));
    test::LogCapture log;
    await(worker->housekeeping(now));
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_EQ(await(rides.get(escaping.id))->fitPath, std::nullopt); // purged all the same
    // The journal's path is built from the ride's id and lies inside the folder, so it goes
    // although the FIT file was refused.
    EXPECT_FALSE(std::filesystem::exists(store::Paths::journal(escaping.id, ridesDirectory)));
    EXPECT_EQ(await(rides.get(missing.id)), std::nullopt);
    EXPECT_EQ(log.messages("outbox"),
              (std::vector<std::string>{"retention: cannot remove victim.fit: outside the rides folder",
                                        "retention: 1 synced rides purged, 1 aborted rides deleted"}));

    // Without a rides folder no file at all is removed.
    worker = makeWorker(auth.get(), settings, std::nullopt);
    const RideRecord unfoldered = finished(3, RideState::aborted, -1);
    await(worker->housekeeping(now));
    EXPECT_EQ(await(rides.get(unfoldered.id)), std::nullopt);
    EXPECT_TRUE(filesOf(unfoldered));
}

TEST_F(OutboxRetentionTest, OneFailingRideDoesNotStopTheOthers)
{
    const RideRecord stuck = finished(1, RideState::aborted, -1);
    const RideRecord other = finished(2, RideState::aborted, -1);
    // The trigger makes the database refuse to delete the ride with activity act-1, which is the
    // one finished(1) stored; the second ride is not affected.
    sql("CREATE TRIGGER keep_ride BEFORE DELETE ON ride WHEN OLD.id = (SELECT id FROM ride WHERE activityId = 'act-1') "
        "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    test::LogCapture log;
    await(worker->housekeeping(now));
    EXPECT_TRUE(await(rides.get(stuck.id)));
    EXPECT_EQ(await(rides.get(other.id)), std::nullopt);
    const auto lines = log.messages("outbox");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("retention: ride " + stuck.id.toString() + " failed: ")) << lines[0];
    // The ride that failed is left out of the count.
    EXPECT_EQ(lines[1], "retention: 0 synced rides purged, 1 aborted rides deleted");

    sql("UPDATE outbox SET state = 'done'"); // nothing queued
    // With its table renamed, the outbox cannot be read, and so it is unknown which rides an
    // upload still needs. The run ends there with a single line: no exception, and no closing
    // counts.
    sql("ALTER TABLE outbox RENAME TO outbox_away");
    test::LogCapture failed;
    await(worker->housekeeping(now));
    ASSERT_EQ(failed.messages("outbox").size(), 1u);
    EXPECT_TRUE(failed.messages("outbox")[0].starts_with("retention: read failed: "));
    sql("ALTER TABLE outbox_away RENAME TO outbox");
}

} // namespace
} // namespace taldo::sync::testing
