/*
 * Drives the persistence worker of a ride against a real SQLite database and a journal file whose
 * writes or syncs can be made to fail. The outage tests share one course: break a table or the
 * file, hand jobs to the worker, heal it and send one more job, since a new job also makes the
 * worker retry what it kept. They compare what reached storage, what the worker still holds, and
 * the reports, where a text marks an outage and an empty optional its end. The last tests run the
 * worker as a task fed from a channel.
 */
#include "session/RidePersistence.h"

#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "store/JournalReader.h"

#include "StoreFaults.h"
#include "store/Await.h"
#include "store/FaultyJournalFile.h"
#include "store/LogCapture.h"
#include "store/RideFixtures.h"
#include "store/TempDir.h"

#include <gtest/gtest.h>

namespace taldo::session {
namespace {

using namespace std::chrono_literals;
using namespace store::testing;
using namespace session::testing;
using Reports = std::vector<std::optional<std::string>>;

const core::Uuid rideId = uuidFrom(7);
const std::string refused = "refused: No space left on device";

store::JournalEvent notice(std::string text) { return store::journal::Notice{std::move(text), 1000}; }

// Longer than the journal writer's buffer: refused writes of it fail at once.
store::JournalEvent hugeNotice() { return notice(std::string(70'000, 'x')); }

// The first sample time follows from seq, so stored samples tell which chunk they came from: chunk
// 7 begins at 7 * 5000 = 35000.
PersistJob chunk(std::int64_t seq, int count)
{
    return {PersistJob::Chunk{rideId, seq, seconds(seq * 5000, count)}};
}
PersistJob journalJob(store::JournalEvent e) { return {PersistJob::Journal{std::move(e)}}; }
PersistJob flush(bool sync = false) { return {PersistJob::Flush{sync}}; }

// The order of the members matters: several are built from those above them, and destruction runs
// the other way. The report callback captures this, so reports must precede the worker and the
// fixture must stay where it was built.
struct Fixture {
    TempDir dir;
    store::Database db{dir / "taldo-trainer.sqlite"};
    store::RideRepository rides{db};
    runtime::ManualClock clock;
    std::filesystem::path journalPath = dir / "rides/R.journal";
    // Tests flip these switches after the file is built and the file obeys them, so they have to
    // outlive the journal that holds it.
    FaultyJournalFile::Controls controls;
    std::shared_ptr<store::JournalWriter> journal = std::make_shared<store::JournalWriter>(
        std::make_unique<FaultyJournalFile>(store::PosixJournalFile::open(journalPath), controls), 5s, clock);
    Reports reports;
    std::unique_ptr<RidePersistence> worker = std::make_unique<RidePersistence>(
        journal, rides, [this](const std::optional<std::string> &text) { reports.push_back(text); });

    ~Fixture()
    {
        worker.reset();
        journal.reset();
        runtime::runPending(); // the writer's stopped flush task ends while the clock still exists
    }

    void handle(PersistJob job) { await(worker->handle(std::move(job))); }
    // The job carries a copy of the answer, and both copies share one result, which is read here
    // after the worker has set it. It must be done when handle returns; a late answer fails the
    // test.
    std::optional<std::string> answer(std::function<PersistJob(PersistJob::Answer)> make)
    {
        PersistJob::Answer answer;
        handle(make(answer));
        EXPECT_TRUE(answer.isDone());
        return runtime::syncWait(answer.wait());
    }
    std::vector<store::JournalEvent> journalEvents() const { return store::JournalReader::read(journalPath).events; }
};

TEST(RidePersistence, AChunkSentAgainReplacesItsKeptCopy)
{
    Fixture f;
    failWrites(f.db, "ride_chunk", "disk full");
    f.handle(chunk(0, 3));
    f.handle(chunk(0, 5)); // fails too: the newer samples are kept
    EXPECT_EQ(f.worker->outstanding(), "chunks");
    healWrites(f.db, "ride_chunk");
    f.handle(flush());
    // Five samples, not three: the second copy took the place of the first under the same seq
    // while both were refused.
    EXPECT_EQ(await(f.rides.samples(rideId)), seconds(0, 5));
    EXPECT_EQ(f.reports, (Reports{"disk full", std::nullopt}));
}

TEST(RidePersistence, AnOutageIsReportedOnceAndRetriedInOrder)
{
    Fixture f;
    failWrites(f.db, "ride_chunk", "disk full");
    failWrites(f.db, "ride", "disk full");
    f.handle(chunk(7, 5));
    f.handle({PersistJob::Upsert{newRide(rideId)}});
    for (int i = 0; i < 3; ++i)
        f.handle(flush());
    // Sent after chunk 7 but written before it below: kept chunks are retried by ascending seq,
    // not by arrival, and the ride record follows them.
    f.handle(chunk(3, 5));
    EXPECT_EQ(f.reports, Reports{"disk full"});
    healWrites(f.db, "ride_chunk");
    healWrites(f.db, "ride");
    logWrites(f.db);
    f.handle(flush());
    EXPECT_EQ(writeLog(f.db), (std::vector<std::string>{"chunk 3", "chunk 7", "ride"}));
    EXPECT_EQ(f.reports, (Reports{"disk full", std::nullopt}));
    EXPECT_EQ(f.worker->outstanding(), std::nullopt);
}

TEST(RidePersistence, AChunkThatStillFailsStaysWithoutANewReport)
{
    Fixture f;
    failWrites(f.db, "ride_chunk", "disk full", {"INSERT"});
    f.handle(chunk(3, 5));
    f.handle(chunk(7, 5));
    // The old trigger has to go first, as the narrower one below takes the same name. That one is
    // limited to INSERT because NEW does not exist in a DELETE trigger.
    healWrites(f.db, "ride_chunk");
    failWrites(f.db, "ride_chunk", "disk full", {"INSERT"}, "WHEN NEW.seq = 3");
    f.handle(flush());
    // One chunk that fails does not hold up the next: 7 is stored, from 35000 on, while 3 stays
    // kept. As something is still outstanding, no end of the outage is reported.
    EXPECT_EQ(await(f.rides.samples(rideId)), seconds(35000, 5));
    EXPECT_EQ(f.worker->outstanding(), "chunks");
    EXPECT_EQ(f.reports, Reports{"disk full"});
}

TEST(RidePersistence, JournalEventsKeepTheirOrderThroughAnOutage)
{
    Fixture f;
    f.handle(journalJob(notice("before")));
    f.controls.refuseWrites = true;
    f.handle(journalJob(hugeNotice()));
    for (const char *text : {"a", "b", "c"})
        f.handle(journalJob(notice(text)));
    // The huge event and a, b and c: the short ones would fit the writer's buffer, but they queue
    // behind the one that failed, or the file would lose the order.
    EXPECT_EQ(f.worker->failedJournal().size(), 4u);
    EXPECT_EQ(f.worker->outstanding(), "journal");
    EXPECT_EQ(f.reports, Reports{refused});
    f.controls.refuseWrites = false;
    f.handle(journalJob(notice("d")));
    EXPECT_EQ(f.journalEvents(), (std::vector<store::JournalEvent>{notice("before"), hugeNotice(), notice("a"),
                                                                   notice("b"), notice("c"), notice("d")}));
    f.handle(flush());
    EXPECT_EQ(f.reports, (Reports{refused, std::nullopt}));
}

TEST(RidePersistence, AFlushFailureWithNothingKeptIsReportedEachTime)
{
    Fixture f;
    f.controls.failSync = true;
    const std::string syncFailed = "sync failed: Input/output error";
    f.handle(journalJob(notice("a")));
    f.handle(flush(true));
    f.handle(journalJob(notice("b")));
    f.handle(flush(true)); // the retry pass finds nothing kept, then the sync fails again
    // A failed sync leaves no event to retry, since the append itself succeeded. The outage
    // therefore ends at the next pass and the same text is reported anew: two failed flushes give
    // three reports.
    EXPECT_EQ(f.reports, (Reports{syncFailed, std::nullopt, syncFailed}));
    // A barrier whose only failure is the flush answers that all is written.
    f.handle(journalJob(notice("c")));
    EXPECT_EQ(f.answer([](auto a) { return PersistJob{PersistJob::Barrier{true, a}}; }), std::nullopt);
}

TEST(RidePersistence, BarrierAnswersWhatIsStillKept)
{
    Fixture f;
    EXPECT_EQ(f.answer([](auto a) { return PersistJob{PersistJob::Barrier{false, a}}; }), std::nullopt);
    failWrites(f.db, "ride", "database is locked");
    f.handle({PersistJob::Upsert{newRide(rideId)}});
    EXPECT_EQ(f.answer([](auto a) { return PersistJob{PersistJob::Barrier{true, a}}; }), "database is locked");
    healWrites(f.db, "ride");
    // The barrier itself retries before it answers, so the record is stored without a flush in
    // between.
    EXPECT_EQ(f.answer([](auto a) { return PersistJob{PersistJob::Barrier{true, a}}; }), std::nullopt);
    EXPECT_EQ(await(f.rides.get(rideId)), newRide(rideId));
}

TEST(RidePersistence, CloseWithKeptJournalEventsAnswersJournal)
{
    Fixture f;
    f.controls.refuseWrites = true;
    f.handle(journalJob(hugeNotice()));
    failWrites(f.db, "ride_chunk", "disk full");
    f.handle(chunk(0, 5));
    EXPECT_EQ(f.worker->reported(), "disk full");
    // A chunk is kept as well, and its error was the last one reported, but the close names the
    // journal.
    EXPECT_EQ(f.answer([](auto a) { return PersistJob{PersistJob::Close{a}}; }), "journal");
    // The journal is closed now: a later event is kept and reported.
    f.controls.refuseWrites = false;
    f.handle(journalJob(notice("late")));
    EXPECT_EQ(f.worker->reported(), "El diario del recorrido ya está cerrado");
}

TEST(RidePersistence, AfterTheFinalSaveTheRideTablesAreClosed)
{
    Fixture f;
    failWrites(f.db, "ride_chunk", "disk full");
    f.handle(chunk(2, 5));
    auto final = newRide(rideId, store::RideState::savedLocal);
    EXPECT_EQ(f.answer([&](auto a) { return PersistJob{PersistJob::SaveFinal{final, a}}; }), std::nullopt);
    EXPECT_TRUE(f.worker->storeClosed());
    // The final save ends the outage even though chunk 2 was never stored: once the tables are
    // closed there is nothing left to retry.
    EXPECT_EQ(f.reports, (Reports{"disk full", std::nullopt}));
    // Without this the trigger could be what keeps the later chunk out, and the empty samples
    // below would prove nothing.
    healWrites(f.db, "ride_chunk");
    f.handle(chunk(3, 5));
    f.handle({PersistJob::Upsert{newRide(rideId, store::RideState::running)}});
    f.handle(flush());
    EXPECT_TRUE(await(f.rides.samples(rideId)).empty());
    EXPECT_EQ(await(f.rides.get(rideId)), final);
}

TEST(RidePersistence, AFailedFinalSaveIsAnsweredAndNotKept)
{
    Fixture f;
    failWrites(f.db, "ride", "disk full");
    EXPECT_EQ(f.answer([](auto a) { return PersistJob{PersistJob::SaveFinal{newRide(rideId), a}}; }), "disk full");
    EXPECT_FALSE(f.worker->storeClosed());
    // The caller learns of the failure from the answer, so the worker does not keep the record for
    // a retry, and the tables stay open.
    EXPECT_EQ(f.worker->outstanding(), std::nullopt);
}

TEST(RidePersistence, DiscardLeavesTheRecordAndNoSamples)
{
    Fixture f;
    f.handle(chunk(0, 5));
    auto discarded = newRide(rideId, store::RideState::aborted);
    EXPECT_EQ(f.answer([&](auto a) { return PersistJob{PersistJob::DiscardRide{discarded, a}}; }), std::nullopt);
    EXPECT_EQ(await(f.rides.get(rideId)), discarded);
    EXPECT_TRUE(await(f.rides.samples(rideId)).empty());
    EXPECT_TRUE(f.worker->storeClosed());
}

TEST(RidePersistence, ADiscardWhoseDeletionFailsAnswersItsError)
{
    Fixture f;
    f.handle(chunk(0, 5));
    // Only DELETE is refused, so the aborted record can still be written while the removal fails;
    // the error reaches both the answer and the reports.
    failWrites(f.db, "ride", "delete refused", {"DELETE"});
    auto discarded = newRide(rideId, store::RideState::aborted);
    EXPECT_EQ(f.answer([&](auto a) { return PersistJob{PersistJob::DiscardRide{discarded, a}}; }), "delete refused");
    EXPECT_EQ(await(f.rides.get(rideId)), discarded);
    EXPECT_EQ(f.reports, Reports{"delete refused"});
}

TEST(RidePersistence, TheTaskCarriesOutEveryJobThenClosesTheJournal)
{
    Fixture f;
    auto [sender, jobs] = runtime::Channel<PersistJob>::make();
    auto task = RidePersistence::run(f.journal, f.rides, {}, std::move(jobs), rideId);
    sender.send(journalJob(notice("a")));
    sender.send(chunk(0, 5));
    sender.send({PersistJob::Upsert{newRide(rideId)}});
    sender.send(journalJob(notice("b")));
    sender.finish();
    runtime::syncWait(std::move(task));
    EXPECT_EQ(f.journalEvents(), (std::vector<store::JournalEvent>{notice("a"), notice("b")}));
    EXPECT_EQ(await(f.rides.samples(rideId)), seconds(0, 5));
    // The fixture still shares the writer, so the refused append shows that the task closed it and
    // did not merely let go of it.
    EXPECT_THROW(await(f.journal->append(notice("c"))), store::JournalError);
}

TEST(RidePersistence, WhatNeverReachedStorageIsLoggedAtTheEnd)
{
    Fixture f;
    LogCapture log("session");
    failWrites(f.db, "ride_chunk", "disk full");
    failWrites(f.db, "ride", "disk full");
    auto [sender, jobs] = runtime::Channel<PersistJob>::make();
    auto task = RidePersistence::run(f.journal, f.rides, {}, std::move(jobs), rideId);
    sender.send(chunk(4, 5));
    sender.send(chunk(5, 2));
    sender.send({PersistJob::Upsert{newRide(rideId)}});
    sender.send(flush());
    sender.finish();
    runtime::syncWait(std::move(task));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto &warning = lines.front();
    EXPECT_NE(warning.find("ride " + rideId.toString()), std::string::npos) << warning;
    EXPECT_NE(warning.find("chunk 4 {\"rideId\""), std::string::npos) << warning;
    EXPECT_NE(warning.find("chunk 5 {\"rideId\""), std::string::npos) << warning;
    EXPECT_NE(warning.find("ride record not stored"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("journal"), std::string::npos) << warning;
}

TEST(RidePersistence, LinesAFailedCloseCouldNotWriteAreLogged)
{
    Fixture f;
    LogCapture log("session");
    auto [sender, jobs] = runtime::Channel<PersistJob>::make();
    auto task = RidePersistence::run(f.journal, f.rides, {}, std::move(jobs), rideId);
    // The short event is accepted into the buffer, so its own job succeeds and the refusal shows
    // only when the close writes the buffer out.
    f.controls.refuseWrites = true;
    sender.send(journalJob(notice("buffered")));
    sender.finish();
    runtime::syncWait(std::move(task));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("journal lines the file did not take"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("\"buffered\""), std::string::npos) << lines.front();
}

} // namespace
} // namespace taldo::session
