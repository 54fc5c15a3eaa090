/*
 * Sets up what an interrupted ride leaves behind, database rows and a journal file, and checks
 * what Recovery::recoverActive returns and what it deletes. Each test fills a Partition through
 * the repository, a journal appender, raw bytes or SQL, and then calls recover. In these tests an
 * active ride is offered if its row has a start, if it has chunk rows, readable or not, or if its
 * journal shows a second, a start or an action. Otherwise it is discarded and the search goes on
 * to the next one.
 */
#include "store/JournalAppender.h"
#include "store/JournalLine.h"
#include "store/Paths.h"
#include "store/Recovery.h"
#include "store/RideRepository.h"

#include "Await.h"
#include "LogCapture.h"
#include "RideFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace taldo::store {
namespace {

using namespace testing;

// dir must stay first: db and rides are built from it and repo from db. Destruction runs the other
// way, so the database closes while the folder object still exists.
struct Partition {
    TempDir dir;
    Database db{dir / "taldo-trainer.sqlite"};
    std::filesystem::path rides = dir / "rides";
    RideRepository repo{db};

    std::optional<RecoveredRide> recover() { return await(Recovery::recoverActive(db, "ath-1", rides)); }

    std::filesystem::path journalOf(const core::Uuid &id) { return Paths::journal(id, rides); }

    // Writes the ride's journal as the session does: one chunk event per second.
    void journal(const core::Uuid &id, const std::vector<core::FitSample> &samples, std::int64_t firstPosition = 0,
                 const std::vector<JournalEvent> &extra = {})
    {
        JournalAppender writer(PosixJournalFile::open(journalOf(id)));
        // Extra events go ahead of the samples, as the events before riding would.
        for (const auto &e : extra)
            writer.append(e);
        // The chunk number is the position divided by five, matching the rows that chunks stores:
        // positions 0 to 4 give 0 and position 12 gives 2. Each sample is still an event of its
        // own, so the tests expect as many events as samples.
        for (std::size_t i = 0; i < samples.size(); ++i)
            writer.append(journal::Chunk{(firstPosition + static_cast<std::int64_t>(i)) / 5, {samples[i]}});
        writer.close();
    }
    // Stores samples as chunk rows of five.
    void chunks(const core::Uuid &id, const std::vector<core::FitSample> &samples)
    {
        // Ten samples make rows 0 and 1. Seven make a row of five and a row of two, where min
        // keeps the last part from running past the end.
        for (std::size_t i = 0; i < samples.size(); i += 5) {
            std::vector<core::FitSample> part(samples.begin() + static_cast<long>(i),
                                              samples.begin() + static_cast<long>(std::min(samples.size(), i + 5)));
            await(repo.appendChunk(id, static_cast<std::int64_t>(i / 5), part));
        }
    }
    // Adds bytes after what the journal holds, or creates the file. The rides folder must exist
    // already, since a stream does not create folders.
    void appendRaw(const core::Uuid &id, const std::string &bytes)
    {
        std::ofstream(journalOf(id), std::ios::binary | std::ios::app) << bytes;
    }
};

// The start time is what makes a ride count as started, whatever its state. Tests that need a ride
// without one call newRide directly.
RideRecord started(std::uint8_t id, RideState state = RideState::running, double updatedAt = 10)
{
    auto r = newRide(uuidFrom(id), state, updatedAt);
    r.startedAtMs = 1'700'000'000'000;
    return r;
}

TEST(Recovery, EmptyDatabaseGivesNothing)
{
    Partition p;
    EXPECT_EQ(p.recover(), std::nullopt);
    // Looking for a ride must not create the rides folder.
    EXPECT_FALSE(std::filesystem::exists(p.rides));
}

TEST(Recovery, NeverStartedEmptyRideIsRemovedWithItsFiles)
{
    Partition p;
    LogCapture log("recovery");
    const auto ride = newRide(uuidFrom(1), RideState::preparing);
    await(p.repo.upsert(ride));
    std::filesystem::create_directories(p.rides);
    // A stray .fit file is no sign of a recorded ride, so it does not save the row and is removed
    // with it.
    std::ofstream(Paths::fit(ride.id, p.rides)) << "stray";
    EXPECT_EQ(p.recover(), std::nullopt);
    EXPECT_FALSE(await(p.repo.get(ride.id)));
    EXPECT_FALSE(std::filesystem::exists(Paths::fit(ride.id, p.rides)));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"discarded ride " + ride.id.toString() + ": opened, never started"});
}

TEST(Recovery, NeverStartedRideWithOneJournalSecondIsRecovered)
{
    Partition p;
    const auto ride = newRide(uuidFrom(1), RideState::preparing);
    await(p.repo.upsert(ride));
    // One recorded second outweighs both the missing start and the preparing state.
    p.journal(ride.id, {sample(5000, 100)});
    const auto got = p.recover();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->samples.size(), 1u);
    EXPECT_TRUE(await(p.repo.get(ride.id)));
}

TEST(Recovery, DatabaseAndJournalOverlap)
{
    Partition p;
    LogCapture log("recovery");
    const auto ride = started(1);
    await(p.repo.upsert(ride));
    // The database has the first ten seconds and the journal has the same ten and three more, so
    // the merge gives 13 samples, not 23.
    auto db = seconds(1000, 10, 200);
    db[4].power_w = 111; // the journal says otherwise for this second
    p.chunks(ride.id, db);
    p.journal(ride.id, seconds(1000, 13, 200));
    const auto got = p.recover();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->samples.size(), 13u);
    EXPECT_EQ(got->record.sampleCount, 13);
    EXPECT_EQ(got->samples[4].power_w, 200); // the journal's sample wins
    EXPECT_EQ(got->events.size(), 13u);
    EXPECT_EQ(got->damagedLines, 0);
    // Only the sample count may differ from the stored record; the state and the start come back
    // as they were.
    auto expected = ride;
    expected.sampleCount = 13;
    EXPECT_EQ(got->record, expected);
    EXPECT_EQ(await(p.repo.get(ride.id))->sampleCount, 0); // the row is not written
    EXPECT_EQ(log.lines(), std::vector<std::string>{"recovered ride " + ride.id.toString() +
                                                    " state running: 10 DB samples, 13 journal samples, 13 merged, 13 events, 0 damaged lines"});
}

TEST(Recovery, DatabaseOnlyAndJournalOnly)
{
    {
        Partition p;
        const auto ride = started(1);
        await(p.repo.upsert(ride));
        p.chunks(ride.id, seconds(1000, 7));
        const auto got = p.recover();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->samples.size(), 7u);
        // A missing journal file is not an error: it gives no events and no damaged lines.
        EXPECT_TRUE(got->events.empty());
        EXPECT_EQ(got->damagedLines, 0);
    }
    {
        Partition p;
        const auto ride = started(1);
        await(p.repo.upsert(ride));
        p.journal(ride.id, seconds(1000, 4));
        EXPECT_EQ(p.recover()->samples.size(), 4u);
    }
}

TEST(Recovery, TornLastLineIsCountedAndEverythingBeforeKept)
{
    Partition p;
    const auto ride = started(1);
    await(p.repo.upsert(ride));
    p.journal(ride.id, seconds(1000, 6));
    // Half a line without its newline, as a write cut short would leave it. Its sample at 7000 is
    // lost, and the six whole lines before it must survive.
    const auto line = JournalLine::encode(journal::Chunk{1, {sample(7000)}});
    p.appendRaw(ride.id, line.substr(0, line.size() / 2));
    const auto got = p.recover();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->damagedLines, 1);
    EXPECT_EQ(got->samples.size(), 6u);
    EXPECT_EQ(got->events.size(), 6u);
}

TEST(Recovery, StartedRideWithoutSamplesIsRecovered)
{
    Partition p;
    const auto ride = started(1, RideState::paused);
    await(p.repo.upsert(ride));
    const auto got = p.recover();
    ASSERT_TRUE(got);
    // The start time alone is enough to keep a ride that has no samples in either place.
    EXPECT_TRUE(got->samples.empty());
    EXPECT_EQ(got->record.sampleCount, 0);
}

TEST(Recovery, SeveralActiveRides)
{
    Partition p;
    // The synced ride is the latest but no longer active, so it is passed over. The newer active
    // one is empty and gets discarded, which leaves the oldest to be returned.
    const auto older = started(1, RideState::running, 10);
    const auto newer = newRide(uuidFrom(2), RideState::ready, 20); // never started, empty
    await(p.repo.upsert(older));
    await(p.repo.upsert(newer));
    await(p.repo.upsert(started(3, RideState::synced, 30)));
    const auto got = p.recover();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->record.id, older.id);
    EXPECT_FALSE(await(p.repo.get(newer.id)));
    // The one returned stays; asking again finds it again.
    EXPECT_EQ(p.recover()->record.id, older.id);
}

TEST(Recovery, DamagedChunkRowDoesNotHideTheRide)
{
    Partition p;
    const auto ride = started(1);
    await(p.repo.upsert(ride));
    p.chunks(ride.id, seconds(1000, 10));
    p.journal(ride.id, seconds(1000, 12));
    // Breaks the second of two rows, which holds seconds 5 to 9. The journal covers all twelve
    // seconds, so the bad row costs nothing.
    p.db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE ride_chunk SET samples = 'not json' WHERE seq = 1"); });
    const auto got = p.recover();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->samples.size(), 12u);
    EXPECT_TRUE(await(p.repo.get(ride.id)));
}

TEST(Recovery, DamagedChunkWithoutStartStillOffersTheRide)
{
    Partition p;
    const auto ride = newRide(uuidFrom(1), RideState::running);
    await(p.repo.upsert(ride));
    p.chunks(ride.id, seconds(1000, 5));
    // This parses as JSON but holds a sample without fields, so it is the decoding of the row that
    // fails.
    p.db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE ride_chunk SET samples = '[{}]'"); });
    std::filesystem::create_directories(p.rides);
    // Unlike a torn line, this one ends in a newline; its JSON is broken, and it must be counted
    // as one damaged line.
    p.appendRaw(ride.id, "{\"chunk\":{\"seq\":0,\"samples\":[{\"t\":10,garbage,00000000\n");
    const auto got = p.recover();
    ASSERT_TRUE(got); // not erased: the journal holds damaged lines of the ride
    EXPECT_EQ(got->damagedLines, 1);
    EXPECT_TRUE(std::filesystem::exists(p.journalOf(ride.id)));
}

TEST(Recovery, UnreadableChunkRowsWithoutStartOrJournalKeepTheRide)
{
    Partition p;
    const auto ride = newRide(uuidFrom(1), RideState::running); // its start never reached the row
    await(p.repo.upsert(ride));
    p.chunks(ride.id, seconds(1000, 10));
    // Every chunk row is broken and there is no journal, so the mere presence of rows is the only
    // sign that the ride took place.
    p.db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE ride_chunk SET samples = 'not json'"); });
    const auto got = p.recover();
    ASSERT_TRUE(got); // seconds were recorded: the ride is offered, not erased
    EXPECT_EQ(got->record.id, ride.id);
    EXPECT_TRUE(got->samples.empty());
    EXPECT_TRUE(await(p.repo.get(ride.id)));
    const auto rows = p.db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM ride_chunk").getInt(); });
    // Ten samples made two rows, and both must still be there although neither could be read.
    EXPECT_EQ(rows, 2);
}

TEST(Recovery, JournalWithAStartButNoSecondsIsNotErased)
{
    Partition p;
    const auto ride = newRide(uuidFrom(1), RideState::ready);
    await(p.repo.upsert(ride));
    // A change from ready to running in the journal proves a start that the row does not show.
    p.journal(ride.id, {}, 0, {journal::Transition{RideState::ready, RideState::running, 1, 2}});
    const auto got = p.recover();
    ASSERT_TRUE(got);
    EXPECT_TRUE(std::filesystem::exists(p.journalOf(ride.id)));
}

TEST(Recovery, JournalWithAnActionButNoSecondsIsNotErased)
{
    Partition p;
    const auto ride = newRide(uuidFrom(1), RideState::ready);
    await(p.repo.upsert(ride));
    // An Overlay event counts as something done during the ride, even with no start and no second
    // recorded.
    p.journal(ride.id, {}, 0, {journal::Overlay{OverlayEvent{1, "control:free", 0, std::nullopt}}});
    ASSERT_TRUE(p.recover());
    EXPECT_TRUE(std::filesystem::exists(p.journalOf(ride.id)));
}

TEST(Recovery, NeverStartedRideWithOnlySetupEventsIsRemoved)
{
    Partition p;
    const auto ride = newRide(uuidFrom(1), RideState::ready);
    await(p.repo.upsert(ride));
    // A device status, a command and the change from preparing to ready can all come before
    // riding, so none of them saves the ride. A change from ready to running would.
    p.journal(ride.id, {}, 0,
              {journal::DeviceStatus{"trainer", "connected", 1}, journal::Command{"requestControl", 2},
               journal::Transition{RideState::preparing, RideState::ready, 3, 4}});
    EXPECT_EQ(p.recover(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(p.journalOf(ride.id)));
}

TEST(Recovery, NeverStartedRideWithOnlyDamagedJournalLinesIsDiscardedButItsJournalKept)
{
    Partition p;
    LogCapture log("recovery");
    const auto ridden = started(1, RideState::running, 10);
    const auto empty = newRide(uuidFrom(2), RideState::ready, 20); // the more recent one
    await(p.repo.upsert(ridden));
    await(p.repo.upsert(empty));
    p.journal(ridden.id, seconds(1000, 3));
    // Without a start or chunk rows, a damaged line alone is not enough to offer the ride. Its row
    // goes, but the file stays, because the line may hold data that the reader could not make out.
    p.appendRaw(empty.id, "{\"chunk\":{\"seq\":0,\"samples\":[{\"t\":10,garbage,00000000\n");
    const auto got = p.recover();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->record.id, ridden.id);
    EXPECT_EQ(got->samples.size(), 3u);
    EXPECT_FALSE(await(p.repo.get(empty.id)));
    EXPECT_TRUE(std::filesystem::exists(p.journalOf(empty.id))); // kept as evidence
    // Only the first line is compared, because recovering the other ride is logged as well.
    EXPECT_EQ(log.lines().front(), "discarded ride " + empty.id.toString() + ": opened, never started");
}

TEST(Recovery, UndecodableRideRowIsSkippedAndKept)
{
    Partition p;
    // The broken ride has the later update time, 50 against 10, so it would be the first choice.
    // Failing to decode it must not end the search.
    const auto broken = started(1, RideState::running, 50);
    const auto good = started(2, RideState::paused, 10);
    await(p.repo.upsert(broken));
    await(p.repo.upsert(good));
    p.journal(broken.id, seconds(1000, 3));
    // The id is bound so that only this row is damaged; its journal stays whole and must still
    // exist afterwards.
    p.db.writer()->write([&](SQLite::Database &c) {
        SQLite::Statement s(c, "UPDATE ride SET program = '{' WHERE id = ?");
        sql::bindValue(s, 1, broken.id);
        s.exec();
    });
    LogCapture log("recovery");
    const auto got = p.recover();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->record.id, good.id);
    EXPECT_TRUE(std::filesystem::exists(p.journalOf(broken.id)));
    // count(*) does not decode the program column, so it also counts the row that the repository
    // cannot read.
    const auto count = p.db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM ride").getInt(); });
    EXPECT_EQ(count, 2);
    ASSERT_FALSE(log.lines().empty());
    // Only the start of the message is fixed, so the text after the id may change without breaking
    // the test.
    EXPECT_EQ(log.lines()[0].rfind("skipped ride " + broken.id.toString(), 0), 0u);
}

TEST(Recovery, UnreadableJournalIsThrown)
{
    Partition p;
    const auto ride = started(1);
    await(p.repo.upsert(ride));
    std::filesystem::create_directories(p.journalOf(ride.id)); // a folder where the file should be
    // An unreadable journal is not treated like a missing one: taking it as empty would judge the
    // ride on part of its data, so the error reaches the caller.
    EXPECT_THROW(p.recover(), std::system_error);
}

} // namespace
} // namespace taldo::store
