/*
 * Covers the two ways a ride closes, finish() and discard(), and how both recover from storage
 * failures. Finishing moves the ride to finishing, sends the trainer a stop, stores the samples,
 * writes and verifies the FIT file, and then saves the row as savedLocal. A storage failure on the
 * way leaves the ride in finishing with storageError set, and calling finish() again resumes it.
 * Discarding goes to aborted, keeps the row and drops the samples and the file. Faults come from
 * failWrites(), which makes writes to one table fail until healWrites(), or from blocking the
 * file's path.
 */
#include "RideFixture.h"

#include "session/StorableProgram.h"
#include "session/record/StoreFaults.h"
#include "store/RideRepository.h"

#include <fstream>
#include <limits>

namespace taldo::session::testing {
namespace {

using session::testing::failWrites;
using session::testing::healWrites;

SessionCore::Finished finish(RideFixture &f)
{
    auto task = f.core->finish();
    return runtime::syncWait(std::move(task));
}

// Returns the error so that callers can compare it with the one they expect. If finish() succeeds,
// ADD_FAILURE records that without leaving the function, and the error returned after it just
// satisfies the return type: a caller expecting notActive() still fails.
SessionError finishError(RideFixture &f)
{
    auto task = f.core->finish();
    try {
        runtime::syncWait(std::move(task));
    } catch (const SessionError &e) {
        return e;
    }
    ADD_FAILURE() << "finish() did not fail";
    return SessionError::notActive();
}

void discard(RideFixture &f)
{
    auto task = f.core->discard();
    runtime::syncWait(std::move(task));
}

// Reads raw bytes through stream buffer iterators, which skip no whitespace. A file that cannot be
// opened gives an empty vector.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A started ride over a trainer that takes every command.
struct Trained : RideFixture {
    // Calls the fixture's addTrainer(), which works in an initializer because the base class is
    // built before the members.
    std::shared_ptr<ble::SimulatedTrainer> trainer = addTrainer();
    std::filesystem::path fitPath;

    Trained()
    {
        // The trainer is assigned before the session opens, and the file path can be worked out
        // just after that, because it depends on the ride's id.
        assign(trainer, SensorSlot::trainer);
        open(managed(programOf("1' 200w\n1' 150w")));
        fitPath = store::Paths::fit(core->rideId(), dir / "rides");
        core->start(now());
    }
    // Counts the stops that reached the trainer, which can differ from those in the journal.
    int stops() const
    {
        const auto got = received(*trainer);
        return static_cast<int>(std::count(got.begin(), got.end(), "stop"));
    }
};

TEST(SessionFinish, APausedRideIsClosedStoppedSavedAndVerified)
{
    Trained f;
    // Seven running ticks and two paused ones give 7 samples and 7 s elapsed, with a pause from
    // wall0 + 7000 to wall0 + 9000. finish() closes the open pause at its own time.
    f.ticks(7);
    f.core->pause(f.now());
    f.ticks(2);
    const auto done = finish(f);
    f.settle();

    EXPECT_EQ(done.record.state, RideState::savedLocal);
    EXPECT_EQ(done.record.fitPath, f.fitPath.string());
    EXPECT_EQ(done.record.sampleCount, 7);
    ASSERT_TRUE(done.record.summary);
    EXPECT_EQ(done.record.summary->elapsed_s, 7);
    EXPECT_EQ(done.record.pauses, (std::vector<core::Pause>{{wall0 + 7000, wall0 + 9000}}));
    ASSERT_FALSE(done.record.laps.empty());
    EXPECT_EQ(done.record.laps.back().trigger, core::LapTrigger::session_end);
    // The last lap ends one second after the seventh tick at 7000, not at 9000 when the ride is
    // finished.
    EXPECT_EQ(done.record.laps.back().end, wall0 + 8000);
    EXPECT_TRUE(PersistenceBridge::isSoundFit(done.fit));
    EXPECT_EQ(fileBytes(f.fitPath), done.fit);

    const auto s = f.snapshot();
    EXPECT_EQ(s.rideState, RideState::savedLocal);
    EXPECT_EQ(s.storageError, std::nullopt);
    EXPECT_EQ(s.player.status, core::PlayerStatus::done);
    // The row has to equal the returned record as a whole, so the database and the caller hold the
    // same ride.
    EXPECT_EQ(f.stored(), done.record);
    const auto journal = f.journal();
    const auto states = transitions(journal);
    // Opening and starting journaled transitions too, so just the last three are compared.
    EXPECT_EQ(std::vector(states.end() - 3, states.end()),
              (std::vector<std::pair<RideState, RideState>>{{RideState::running, RideState::paused},
                                                            {RideState::paused, RideState::finishing},
                                                            {RideState::finishing, RideState::savedLocal}}));
    EXPECT_EQ(commandTexts(journal).back(), "stop");
    EXPECT_EQ(f.received(*f.trainer).back(), "stop");
    EXPECT_EQ(only<store::journal::Chunk>(journal).size(), 7u);
    EXPECT_EQ(runtime::syncWait(store::RideRepository(f.db).samples(f.core->rideId())).size(), 7u);

    // Finished once: neither finishing nor discarding again.
    EXPECT_EQ(finishError(f), SessionError::notActive());
    auto again = f.core->discard();
    EXPECT_THROW(runtime::syncWait(std::move(again)), SessionError);
}

// An FTP that is no FTP (zero, negative, not finite) counts as absent: the
// record and its copy of the program keep none. Neither it nor any other
// number a record cannot write stops the ride from being stored: its row is
// written and its file verified.
TEST(SessionFinish, ProgramNumbersARecordCannotWriteNeverStopTheRideBeingStored)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One case: a program with odd numbers, and the FTP expected in the stored record, empty when
    // it must be dropped.
    struct Row {
        std::string what;
        core::TrainerProgram program;
        std::optional<double> ftp;
    };
    std::vector<Row> rows;
    for (const double ftp : {-inf, nan, inf, 0.0, -5.0}) {
        auto program = programOf("1' 200w\n1' 150w");
        // Set after compiling, because programOf() compiles with an FTP of 250 W.
        program.ftp_used_w = ftp;
        rows.push_back({"FTP " + std::to_string(ftp), program, std::nullopt});
    }
    auto other = programOf("1' 200w\n1' 150w");
    // Puts numbers that are not finite into a step, the total, a rule, a zone and a threshold. The
    // FTP of 250 W is sound here and has to survive.
    other.steps[0].target_hi_w = nan;
    other.total_s = inf;
    other.rules["autopause_s"] = inf;
    other.power_zones.push_back({"Z9", -inf, std::nullopt});
    other.thresholds.push_back({"lthr", nan, "bpm", std::nullopt, "manual", std::nullopt});
    rows.push_back({"other numbers", other, 250});

    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        RideFixture f;
        const auto trainer = f.addTrainer();
        f.assign(trainer, SensorSlot::trainer);
        f.open(f.managed(row.program));
        f.core->start(f.now());
        f.ticks(3);
        // Checks the row while the ride is still running, since the numbers must not hold up
        // storage before the finish either.
        const auto first = f.stored();
        ASSERT_TRUE(first);
        // Compared with the storable form and not the raw program: a NaN is unequal even to
        // itself, so a program holding one could not match.
        EXPECT_EQ(first->program, storableProgram(row.program));
        const auto done = finish(f);
        f.settle();
        EXPECT_EQ(done.record.state, RideState::savedLocal);
        EXPECT_EQ(done.record.ftpUsedW, row.ftp);
        EXPECT_EQ(done.record.program.ftp_used_w, row.ftp);
        EXPECT_EQ(done.record.sampleCount, 3);
        EXPECT_TRUE(PersistenceBridge::isSoundFit(done.fit));
        EXPECT_EQ(f.stored(), done.record);
        EXPECT_EQ(f.snapshot().storageError, std::nullopt);
    }
}

TEST(SessionFinish, OnlyOneFinishAtATime)
{
    Trained f;
    f.ticks(2);
    // Begun but not yet waited for, so the second call meets a finish still under way and must be
    // refused.
    auto first = f.core->finish();
    EXPECT_EQ(finishError(f), SessionError::notActive());
    runtime::syncWait(std::move(first));
    EXPECT_EQ(f.snapshot().rideState, RideState::savedLocal);
}

TEST(SessionFinish, ARideWithoutSamplesStillGetsAFile)
{
    RideFixture f;
    // Not started, just ready: finishing is allowed from there too and gives a valid file with no
    // time elapsed.
    f.open();
    const auto done = finish(f);
    EXPECT_EQ(done.record.summary->elapsed_s, 0);
    EXPECT_TRUE(PersistenceBridge::isSoundFit(done.fit));
}

TEST(SessionFinish, ABlockedFileLeavesTheRideFinishingAndTheRetrySendsNoSecondStop)
{
    Trained f;
    f.ticks(3);
    // Turns the file's own path into a folder that is not empty, so the file can be neither
    // created there nor put in its place.
    std::filesystem::create_directories(f.fitPath / "blocked");
    const auto error = finishError(f);
    EXPECT_EQ(error, SessionError::storage("cannot create " + f.fitPath.string()));
    const auto s = f.snapshot();
    EXPECT_EQ(s.rideState, RideState::finishing);
    EXPECT_EQ(s.storageError, std::string(error.what()));
    EXPECT_FALSE(f.core->isLive());

    // A finishing ride does not tick.
    const auto jitter = f.core->meter()->stats(LatencyMeter::Stage::tickJitter)->count;
    f.tick();
    EXPECT_EQ(f.snapshot().version, s.version);
    EXPECT_EQ(f.core->meter()->stats(LatencyMeter::Stage::tickJitter)->count, jitter);
    // The stop went out before the file failed. The retry below must remember that, as both the
    // trainer and the journal are checked for a single stop.
    EXPECT_EQ(f.stops(), 1);

    std::filesystem::remove_all(f.fitPath);
    const auto done = finish(f);
    f.settle();
    EXPECT_EQ(done.record.state, RideState::savedLocal);
    EXPECT_EQ(f.stops(), 1);
    const auto sent = f.commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "stop"), 1);
    EXPECT_EQ(f.snapshot().storageError, std::nullopt);
}

TEST(SessionFinish, UnwrittenSamplesStopTheFinishUntilTheyAreStored)
{
    Trained f;
    failWrites(f.db, "ride_chunk", "disk full");
    f.ticks(6);
    // The write fails on the worker, so its report has to be waited for before the snapshot shows
    // it.
    f.drained();
    EXPECT_EQ(f.snapshot().storageError, "disk full");
    EXPECT_EQ(finishError(f), SessionError::storage("disk full"));
    // Now the text of the SessionError thrown by finish(), which replaces the bare message
    // reported by the worker.
    EXPECT_EQ(f.snapshot().storageError, "storage(\"disk full\")");
    EXPECT_FALSE(std::filesystem::exists(f.fitPath));
    healWrites(f.db, "ride_chunk");
    // The six samples refused earlier were kept in memory, so the retry stores them all before it
    // writes the file.
    const auto done = finish(f);
    EXPECT_EQ(done.record.sampleCount, 6);
    EXPECT_EQ(runtime::syncWait(store::RideRepository(f.db).samples(f.core->rideId())).size(), 6u);
}

TEST(SessionFinish, ARefusedFinalSaveIsRetriedWithANewFile)
{
    Trained f;
    f.ticks(2);
    // Refuses just the update that sets savedLocal. The move to finishing passes, and the failure
    // comes after the file has been written.
    failWrites(f.db, "ride", "locked", {"UPDATE"}, "WHEN NEW.state = 'savedLocal'");
    EXPECT_EQ(finishError(f), SessionError::storage("locked"));
    EXPECT_EQ(f.snapshot().rideState, RideState::finishing);
    EXPECT_EQ(f.core->record().state, RideState::finishing);
    EXPECT_TRUE(std::filesystem::exists(f.fitPath));
    // Removes the file from the first attempt, so the bytes compared below can come just from the
    // retry.
    std::filesystem::remove(f.fitPath);
    healWrites(f.db, "ride");
    const auto done = finish(f);
    EXPECT_EQ(fileBytes(f.fitPath), done.fit);
    EXPECT_EQ(f.stored()->state, RideState::savedLocal);
}

TEST(SessionFinish, ADiscardedRideKeepsItsRowWithoutSamples)
{
    Trained f;
    f.ticks(6);
    std::filesystem::create_directories(f.fitPath.parent_path());
    // Plants a file at the ride's path, since a ride that was not finished has none, to show that
    // discarding deletes it.
    std::ofstream(f.fitPath) << "left over";
    const auto before = f.commands();
    const auto wall = f.clock->wallMs();
    discard(f);

    const auto row = f.stored();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, RideState::aborted);
    EXPECT_EQ(row->sampleCount, 0);
    // The row is kept for 86400 s, one day from the moment of discarding.
    EXPECT_EQ(row->discardAfter, core::Instant::fromUnixMilliseconds(wall) + 86400.0);
    EXPECT_TRUE(runtime::syncWait(store::RideRepository(f.db).samples(f.core->rideId())).empty());
    EXPECT_FALSE(std::filesystem::exists(f.fitPath));
    EXPECT_EQ(f.commands(), before); // no stop
    EXPECT_EQ(transitions(f.journal()).back(), std::make_pair(RideState::running, RideState::aborted));
    EXPECT_EQ(f.snapshot().rideState, RideState::aborted);
    EXPECT_EQ(finishError(f), SessionError::notActive());
}

TEST(SessionFinish, ARefusedDiscardCanBeRetried)
{
    Trained f;
    f.ticks(6);
    // Blocks deletion of the samples while other writes go through, so the discard fails partway.
    failWrites(f.db, "ride_chunk", "locked", {"DELETE"});
    auto first = f.core->discard();
    EXPECT_THROW(runtime::syncWait(std::move(first)), SessionError);
    // Already aborted although the discard failed, unlike a failed finish, which stays in
    // finishing. A second discard() is still accepted from here and journals no second transition.
    EXPECT_EQ(f.snapshot().rideState, RideState::aborted);
    EXPECT_EQ(f.snapshot().storageError, "storage(\"locked\")");
    healWrites(f.db, "ride_chunk");
    discard(f);
    EXPECT_EQ(f.stored()->state, RideState::aborted);
    EXPECT_EQ(only<store::journal::Transition>(f.journal()).back().to, RideState::aborted);
    EXPECT_EQ(transitions(f.journal()).size(), 3u); // opened, started, aborted once
}

} // namespace
} // namespace taldo::session::testing
