/*
 * Records a ride into a real database and journal, copies the files as a power cut could leave
 * them, and runs recovery on the copy. The cut is modelled by leaving out or shortening SQLite's
 * write-ahead log while the journal is copied whole. The last two tests watch the syncs
 * themselves, to see which row changes are forced to disk and which are left to the journal.
 */
#include "store/JournalAppender.h"
#include "store/JournalLine.h"
#include "store/Paths.h"
#include "store/Recovery.h"
#include "store/RideRepository.h"

#include "../Await.h"
#include "../RideFixtures.h"
#include "../TempDir.h"
#include "SyncSpy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <random>

namespace taldo::store {
namespace {

using namespace testing;

constexpr std::int64_t kStart = 1'700'000'000'000;

// A ride recorded as the ride session records it: the row written when the
// ride is set up and at its start, one journal line per second, a chunk row
// and a row update every 5 seconds, the journal synced every 5 seconds.
struct RecordedRide {
    // Members are built in this order and destroyed in reverse: the folder comes first so that it
    // outlives the open database and journal, and the record comes before the journal, whose path
    // needs its id.
    TempDir dir;
    Database db{dir / "taldo-trainer.sqlite"};
    std::filesystem::path rides = dir / "rides";
    RideRepository repo{db};
    RideRecord record = newRide(uuidFrom(7));
    JournalAppender journal{PosixJournalFile::open(Paths::journal(record.id, rides))};
    std::vector<core::FitSample> recorded;

    RecordedRide()
    {
        journal.append(journal::Transition{RideState::idle, RideState::ready, 1, kStart - 5000});
        await(repo.upsert(record));
    }
    void journalStart() { journal.append(journal::Transition{RideState::ready, RideState::running, 2, kStart}); }
    void start()
    {
        journalStart();
        record.state = RideState::running;
        record.startedAtMs = kStart;
        await(repo.upsert(record));
    }
    void ride(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            // Counts on from what is already recorded, so a second call continues the ride. Second
            // n = 7 goes into chunk 7 / 5 = 1, both in the journal and in the rows.
            const auto n = static_cast<std::int64_t>(recorded.size());
            recorded.push_back(sample(kStart + n * 1000, 150 + n % 90));
            journal.append(journal::Chunk{n / 5, {recorded.back()}});
            // True at n = 4, 9, 14 and so on. At n = 4 the last five samples (0 to 4) become chunk
            // row 0 and the sample count becomes 5; a ride that stops between these points has its
            // tail only in the journal.
            if (n % 5 == 4) {
                journal.periodicPass();
                await(repo.appendChunk(record.id, n / 5, {recorded.end() - 5, recorded.end()}));
                record.sampleCount = n + 1;
                await(repo.upsert(record));
            }
        }
    }
    std::filesystem::path log() const { return dir / "taldo-trainer.sqlite-wal"; }
};

// What the disk holds after a power cut that lost the write-ahead log, or
// all of it past its first `logBytes` bytes: the database file as written,
// and the ride files.
struct AfterPowerCut {
    TempDir dir;
    std::filesystem::path rides = dir / "rides";

    // Copies while the ride's database is still open. Closing the last connection would make
    // SQLite move the log into the database file and delete it, and nothing would be lost. Without
    // `logBytes` the copy has no log at all; with 0 it has an empty one.
    explicit AfterPowerCut(const RecordedRide &ride, std::optional<std::uintmax_t> logBytes = std::nullopt)
    {
        std::filesystem::copy_file(ride.dir / "taldo-trainer.sqlite", dir / "taldo-trainer.sqlite");
        if (logBytes) {
            std::filesystem::copy_file(ride.log(), dir / "taldo-trainer.sqlite-wal");
            std::filesystem::resize_file(dir / "taldo-trainer.sqlite-wal", *logBytes);
        }
        std::filesystem::copy(ride.rides, rides, std::filesystem::copy_options::recursive);
    }
    // Opens the copy as the next launch would: SQLite replays whatever valid part of the log is
    // left before recovery reads the rows and the journals.
    std::optional<RecoveredRide> recover()
    {
        Database db(dir / "taldo-trainer.sqlite");
        return await(Recovery::recoverActive(db, "ath-1", rides));
    }
};

TEST(PowerCut, ARideWhoseLogIsLostIsRecoveredFromItsJournal)
{
    RecordedRide ride;
    ride.start();
    ride.ride(30);
    // A write-ahead log starts with a 32-byte header, so a longer file holds at least some page
    // data. Without this check the test could pass with nothing lost.
    ASSERT_GT(std::filesystem::file_size(ride.log()), 32u); // the last chunks live only there
    AfterPowerCut cut(ride);
    const auto got = cut.recover();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->record.id, ride.record.id);
    EXPECT_EQ(got->record.state, RideState::running);
    EXPECT_EQ(got->record.startedAtMs, kStart);
    EXPECT_EQ(got->samples, ride.recorded);
    EXPECT_EQ(got->damagedLines, 0);
}

TEST(PowerCut, ARideWhoseLogIsCutAnywhereIsRecoveredWhole)
{
    RecordedRide ride;
    ride.start();
    ride.ride(30);
    const auto size = std::filesystem::file_size(ride.log());
    // The fixed cuts are an empty log, a header one byte short, a header with nothing after it,
    // and the whole log. The twelve random ones mostly fall inside the page data.
    std::vector<std::uintmax_t> cuts{0, 31, 32, size};
    // A fixed seed repeats the same cuts on each run, so a failure can be reproduced.
    std::mt19937 random(33);
    for (int i = 0; i < 12; ++i)
        cuts.push_back(std::uniform_int_distribution<std::uintmax_t>(0, size)(random));
    for (const auto bytes : cuts) {
        SCOPED_TRACE("log cut to " + std::to_string(bytes) + " of " + std::to_string(size) + " bytes");
        AfterPowerCut cut(ride, bytes);
        const auto got = cut.recover();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->record.state, RideState::running);
        EXPECT_EQ(got->samples, ride.recorded);
    }
}

// Each case stops at a later step of the start. In the first, the journal already says running but
// the row still says ready, and the row's state is the one expected back. In the last, one second
// is too short for a chunk row, so its sample can come only from the journal.
TEST(PowerCut, ARideCutInItsFirstSecondIsRecovered)
{
    struct Case {
        const char *what;
        std::function<void(RecordedRide &)> steps;
        RideState state;
        std::size_t samples;
        std::int64_t damagedLines;
    };
    const Case cases[] = {
        {"start journaled, row not yet updated", [](RecordedRide &r) { r.journalStart(); }, RideState::ready, 0, 0},
        {"start stored", [](RecordedRide &r) { r.start(); }, RideState::running, 0, 0},
        {"first second torn",
         [](RecordedRide &r) {
             r.start();
             // Writes half of an encoded line straight to the file, past the appender, as a write
             // cut short would leave it. Recovery has to count it as one damaged line and yield no
             // sample from it.
             const auto line = JournalLine::encode(journal::Chunk{0, {sample(kStart, 180)}});
             std::ofstream(Paths::journal(r.record.id, r.rides), std::ios::binary | std::ios::app)
                 << line.substr(0, line.size() / 2);
         },
         RideState::running, 0, 1},
        {"first second journaled", [](RecordedRide &r) { r.start(), r.ride(1); }, RideState::running, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordedRide ride;
        c.steps(ride);
        AfterPowerCut cut(ride);
        const auto got = cut.recover();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->record.id, ride.record.id);
        EXPECT_EQ(got->record.state, c.state);
        EXPECT_EQ(got->samples.size(), c.samples);
        EXPECT_EQ(got->damagedLines, c.damagedLines);
    }
}

// A change of state or start time must reach the disk at once, while a new sample count or chunk
// may be lost, since the journal can restore it. Each step has its own block because a new spy
// empties the list that all spies share.
TEST(PowerCut, OnlyRowChangesThatRecoveryReadsAreSynced)
{
    RecordedRide ride;
    const auto file = ride.dir / "taldo-trainer.sqlite";
    {
        SyncSpy spy;
        ride.start();
        EXPECT_TRUE(spy.saw(ride.log()));
        EXPECT_TRUE(spy.saw(file));
    }
    {
        SyncSpy spy;
        ride.record.sampleCount = 5;
        await(ride.repo.upsert(ride.record));
        await(ride.repo.appendChunk(ride.record.id, 0, seconds(kStart, 5)));
        EXPECT_FALSE(spy.saw(file)); // SQLite alone may sync the log's header as the log restarts
        EXPECT_LE(spy.synced().size(), 1u);
    }
    {
        SyncSpy spy;
        ride.record.state = RideState::paused;
        await(ride.repo.upsert(ride.record));
        EXPECT_TRUE(spy.saw(file));
    }
}

TEST(PowerCut, WhileAReaderHoldsAnOlderStateTheLogIsSynced)
{
    RecordedRide ride;
    // Marks the moment each commit has reached the log (this replaces the
    // writer's automatic checkpoints, which the test does not need).
    ride.db.writer()->write([](SQLite::Database &writer) {
        // SQLite calls this hook once a commit has been written to the log, so the mark separates
        // syncs made before the commit from those that can cover it. A result other than SQLITE_OK
        // would be reported as an error of the commit.
        sqlite3_wal_hook(
            writer.getHandle(),
            [](void *, sqlite3 *, const char *, int) {
                SyncSpy::mark("(commit)");
                return SQLITE_OK;
            },
            nullptr);
    });
    ride.db.writer()->read([&](SQLite::Database &reader) {
        reader.execAndGet("SELECT count(*) FROM ride"); // takes the snapshot
        SyncSpy spy;
        // Runs inside the read callback, so the reader's snapshot stays open across the commit.
        // SQLite cannot copy log pages newer than a snapshot still in use, so the database file
        // alone cannot make the start durable.
        ride.start(); // the copy into the database file has to stop short
        EXPECT_TRUE(spy.sawAfter("(commit)", ride.log()));
    });
    AfterPowerCut cut(ride, std::filesystem::file_size(ride.log()));
    EXPECT_EQ(cut.recover()->record.startedAtMs, kStart);
}

} // namespace
} // namespace taldo::store
