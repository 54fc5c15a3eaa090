/*
 * Runs JournalWriter on real files in temporary folders and reads them back with JournalReader.
 * Time comes from a ManualClock, so the flush task moves on only when a test advances it. In most
 * tests a FaultyJournalFile wraps the real file; through controls held by the test it counts syncs
 * and refuses writes. Appends, flushes and closes are awaited one after another, so each check
 * sees the result of the call before it.
 */
#include "store/JournalLine.h"
#include "store/JournalReader.h"
#include "store/JournalWriter.h"

#include "runtime/Executor.h"
#include "runtime/ManualClock.h"

#include "Await.h"
#include "FaultyJournalFile.h"
#include "JournalCheck.h"
#include "RideFixtures.h"
#include "TempDir.h"
#include "support/FileModes.h"

#include <QThread>
#include <gtest/gtest.h>

namespace taldo::store {
namespace {

using namespace std::chrono_literals;
using namespace testing;

JournalEvent notice(int i)
{
    return journal::Notice{"n" + std::to_string(i), i};
}

struct Fixture {
    // Members are built in this order: path needs dir, and the writer takes path, controls and
    // clock, so those must stay declared above it.
    TempDir dir;
    std::filesystem::path path = dir / "a/rides/R.journal";
    runtime::ManualClock clock;
    FaultyJournalFile::Controls controls;
    std::unique_ptr<JournalWriter> writer = std::make_unique<JournalWriter>(
        std::make_unique<FaultyJournalFile>(PosixJournalFile::open(path), controls), 5s, clock);

    // The writer goes first, while the clock, controls and folder it was given still exist.
    ~Fixture()
    {
        writer.reset();
        runtime::runPending(); // let the stopped flush task end
    }
};

TEST(JournalWriter, CreatesFoldersAndAppendsInOrder)
{
    const test::Umask usual;
    TempDir dir;
    runtime::ManualClock clock;
    const auto path = dir / "x/y/rides/A.journal";
    {
        JournalWriter writer(path, 5s, clock);
        // Thirty chunks of one sample, five to each number: i = 0 to 4 give 0, i = 25 to 29 give
        // 5. With the transition they make the 31 events expected below.
        for (int i = 0; i < 30; ++i)
            await(writer.append(journal::Chunk{i / 5, {sample(1000 * i, 100 + i)}}));
        await(writer.append(journal::Transition{RideState::running, RideState::finishing, 1, 2}));
        await(writer.close());
    }
    runtime::runPending();
    const auto read = JournalReader::read(path);
    EXPECT_EQ(read.events.size(), 31u);
    EXPECT_EQ(read.damagedLines, 0);
    const auto [output, ok] = zlibCheck(path);
    EXPECT_TRUE(ok);
    EXPECT_EQ(output, "31 0");
    // The ride's heart rate and power are the user's only.
    EXPECT_EQ(test::modeOf(path), 0600u);
    for (const auto &folder : {dir / "x", dir / "x/y", dir / "x/y/rides"})
        EXPECT_EQ(test::modeOf(folder), 0700u) << folder;
}

TEST(JournalWriter, FlushTaskSyncsOneIntervalAfterTheFirstAppend)
{
    Fixture f;
    await(f.writer->append(notice(1)));
    EXPECT_EQ(f.controls.syncs, 0);
    // 4999 ms is one short of the 5 s interval. The count is read right after advance, with no
    // await, so a due pass has to finish inside that call.
    f.clock.advance(4999ms);
    EXPECT_EQ(f.controls.syncs, 0);
    f.clock.advance(1ms);
    EXPECT_EQ(f.controls.syncs, 1);
    f.clock.advance(5s); // nothing new written: no sync
    EXPECT_EQ(f.controls.syncs, 1);
    await(f.writer->append(notice(2)));
    f.clock.advance(5s);
    EXPECT_EQ(f.controls.syncs, 2);
}

TEST(JournalWriter, FlushTaskRetriesFailedWritesAndReportsItsFailureOnce)
{
    Fixture f;
    f.controls.refuseWrites = true;
    await(f.writer->append(notice(1))); // waits in the buffer
    f.clock.advance(5s);                // the pass fails too
    f.controls.refuseWrites = false;
    // The failure of the flush pass surfaces on the next append, and that append's own event is
    // not kept: the final read finds notices 1 and 3 only.
    EXPECT_THROW(await(f.writer->append(notice(2))), std::system_error);
    f.clock.advance(5s); // the pass writes the waiting line and syncs it
    EXPECT_EQ(JournalReader::read(f.path).events, std::vector<JournalEvent>{notice(1)});
    EXPECT_EQ(f.controls.syncs, 1);
    await(f.writer->append(notice(3)));
    EXPECT_EQ(JournalReader::read(f.path).events, (std::vector<JournalEvent>{notice(1), notice(3)}));
}

TEST(JournalWriter, CloseStopsTheFlushTaskAndRefusesAppends)
{
    Fixture f;
    await(f.writer->append(notice(1)));
    await(f.writer->close());
    // Taken after close, so a sync made by close itself does not matter; only growth over the next
    // four intervals would fail.
    const int syncs = f.controls.syncs;
    f.clock.advance(20s);
    EXPECT_EQ(f.controls.syncs, syncs);
    // No sleep left on the clock shows that the task has ended, not merely that it found nothing
    // to write.
    EXPECT_EQ(f.clock.pendingSleeps(), 0u);
    EXPECT_THROW(await(f.writer->append(notice(2))), JournalError);
    await(f.writer->flush(true));
    await(f.writer->close());
}

TEST(JournalWriter, FailedCloseReportsUnwrittenLines)
{
    Fixture f;
    f.controls.refuseWrites = true;
    await(f.writer->append(notice(1)));
    try {
        await(f.writer->close());
        FAIL();
    } catch (const JournalCloseError &e) {
        // The exception carries the buffered lines in encoded form, so a caller still holds what
        // append had accepted.
        EXPECT_EQ(e.unwrittenLines(), std::vector<std::string>{JournalLine::encode(notice(1))});
    }
}

TEST(JournalWriter, CalledFromAnotherThreadRunsOnItsHome)
{
    TempDir dir;
    runtime::ManualClock clock;
    QThread home;
    home.start();
    auto *writer = new JournalWriter(dir / "r.journal", 5s, clock);
    writer->moveToThread(&home);
    for (int i = 0; i < 10; ++i)
        await(writer->append(notice(i)));
    await(writer->close());
    // The writer is deleted on the thread it lives in. This must come before quit: without a
    // running event loop the blocking call would wait for ever.
    QMetaObject::invokeMethod(writer, [writer] { delete writer; }, Qt::BlockingQueuedConnection);
    home.quit();
    home.wait();
    EXPECT_EQ(JournalReader::read(dir / "r.journal").events.size(), 10u);
}

} // namespace
} // namespace taldo::store
