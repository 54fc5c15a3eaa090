/*
 * Drives JournalAppender over real files, mostly through FaultyJournalFile, and compares what it
 * reports with what reaches the disk. Lines that cannot be written wait in a buffer and go out in
 * order before later ones; failures surface from append, flush or close depending on the case. The
 * tests switch faults on and off through the shared Controls between calls, then read the file
 * raw, with JournalReader or with the separate zlib check.
 */
#include "store/JournalAppender.h"
#include "store/JournalLine.h"
#include "store/JournalReader.h"

#include "FaultyJournalFile.h"
#include "JournalCheck.h"
#include "RideFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace taldo::store {
namespace {

using namespace testing;

std::string contentsOf(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number goes into both the text and the time, so each notice is distinct and a lost or
// swapped one shows up in a comparison.
JournalEvent appenderNotice(int i)
{
    return journal::Notice{"n" + std::to_string(i), i};
}

JournalEvent transition()
{
    return journal::Transition{RideState::ready, RideState::running, 1, 2};
}

// Members are built in this order and destroyed in reverse: the appender needs the path and the
// controls, and it is gone before the controls and the folder are.
struct Faulty {
    TempDir dir;
    std::filesystem::path path = dir / "rides/R.journal";
    FaultyJournalFile::Controls controls;
    JournalAppender appender{std::make_unique<FaultyJournalFile>(PosixJournalFile::open(path), controls)};
};

TEST(JournalFile, OpeningKeepsATornLineOnItsOwn)
{
    TempDir dir;
    const auto line = JournalLine::encode(appenderNotice(1));
    struct Case {
        const char *name;
        std::optional<std::string> before;
        std::string after;
    };
    const Case cases[] = {
        {"new file, folders created", std::nullopt, ""},
        {"empty file", "", ""},
        {"ends in a line feed", line, line},
        {"ends mid-line", line + "{\"noti", line + "{\"noti\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The counter gives each case a folder of its own, so no case sees a file left by another.
        const auto path = dir / ("a/b" + std::to_string(n++) + "/x.journal");
        if (c.before) {
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << *c.before;
        }
        PosixJournalFile::open(path)->close();
        EXPECT_EQ(contentsOf(path), c.after) << c.name;
    }
    // A torn line then counts once, and the next event is intact.
    const auto path = dir / "torn.journal";
    // One whole line and the first 12 bytes of another. Opening ends the fragment with a line
    // feed, so the new event starts on its own line: two events and one damaged line.
    std::ofstream(path, std::ios::binary) << line << line.substr(0, 12);
    JournalAppender a(PosixJournalFile::open(path));
    a.append(appenderNotice(2));
    a.close();
    const auto read = JournalReader::read(path);
    EXPECT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.damagedLines, 1);
}

TEST(JournalFile, CannotCreateNamesThePath)
{
    TempDir dir;
    // A dangling link whose target's folder is missing: the file cannot be made.
    const auto path = dir / "x.journal";
    std::filesystem::create_symlink(dir / "missing/folder/x.journal", path);
    try {
        PosixJournalFile::open(path);
        FAIL();
    } catch (const JournalError &e) {
        EXPECT_EQ(e.kind(), JournalError::Kind::cannotCreate);
        EXPECT_EQ(e.path(), path.string());
    }
}

TEST(JournalAppender, NoticeIsWrittenNotSyncedTransitionIsSynced)
{
    Faulty f;
    f.appender.append(appenderNotice(1));
    EXPECT_EQ(f.controls.syncs, 0);
    EXPECT_EQ(contentsOf(f.path), JournalLine::encode(appenderNotice(1)));
    f.appender.append(transition());
    EXPECT_EQ(f.controls.syncs, 1);
    f.appender.flush(true); // nothing written since: no second sync
    EXPECT_EQ(f.controls.syncs, 1);
    f.appender.append(appenderNotice(2));
    // flush(false) leaves the count at 1 although a notice is waiting to be synced; only
    // flush(true) raises it to 2.
    f.appender.flush(false);
    EXPECT_EQ(f.controls.syncs, 1);
    f.appender.flush(true);
    EXPECT_EQ(f.controls.syncs, 2);
}

TEST(JournalAppender, RefusedWritesBufferUntilTheLimitThenKeepOrder)
{
    Faulty f;
    f.controls.refuseWrites = true;
    std::size_t expectedBuffer = 0;
    int appended = 0;
    for (;; ++appended) {
        const auto line = JournalLine::encode(appenderNotice(appended));
        // Mirrors the appender's own rule: a line that fills the buffer exactly to the limit is
        // still taken, and one byte more makes the append throw and leaves the buffer unchanged.
        if (expectedBuffer + line.size() > JournalAppender::bufferLimit) {
            EXPECT_THROW(f.appender.append(appenderNotice(appended)), std::system_error);
            EXPECT_EQ(f.appender.bufferedBytes(), expectedBuffer); // as before that append
            break;
        }
        f.appender.append(appenderNotice(appended));
        expectedBuffer += line.size();
    }
    EXPECT_EQ(contentsOf(f.path), "");
    f.controls.refuseWrites = false;
    // One append that works also brings out the whole backlog first, which is why the file holds
    // appended + 1 events with this one last.
    f.appender.append(appenderNotice(100000));
    f.appender.close();
    const auto read = JournalReader::read(f.path);
    ASSERT_EQ(read.events.size(), static_cast<std::size_t>(appended) + 1);
    EXPECT_EQ(read.damagedLines, 0);
    for (int i = 0; i < appended; ++i)
        EXPECT_EQ(read.events[static_cast<std::size_t>(i)], appenderNotice(i));
    EXPECT_EQ(read.events.back(), appenderNotice(100000));
}

TEST(JournalAppender, ShortWriteRetriesOnlyTheMissingBytes)
{
    Faulty f;
    f.controls.shortWrite = 7;
    f.controls.failAfterShort = true; // 7 bytes, then a failure, then 7 more...
    // No append may throw here, although each meets a failure: what is missing stays buffered, and
    // the next append goes on from the byte where the file stopped. Starting a line again from its
    // beginning would leave damaged lines.
    for (int i = 0; i < 20; ++i)
        f.appender.append(journal::Chunk{i / 5, seconds(1000 * i, 1, 150 + i)});
    // Lifting the limit lets close write all that remains.
    f.controls.shortWrite.reset();
    f.appender.close();
    EXPECT_GT(f.controls.failedWrites, 0);
    const auto read = JournalReader::read(f.path);
    EXPECT_EQ(read.damagedLines, 0);
    ASSERT_EQ(read.events.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(std::get<journal::Chunk>(read.events[static_cast<std::size_t>(i)]).samples[0].t, 1000 * i);
    const auto [output, ok] = zlibCheck(f.path);
    EXPECT_TRUE(ok) << output;
    // The output is the number of lines and the number of bad ones.
    EXPECT_EQ(output, "20 0");
}

TEST(JournalAppender, FailedSyncAfterTransitionIsReportedWithTheLineWritten)
{
    Faulty f;
    f.controls.failSync = true;
    EXPECT_THROW(f.appender.append(transition()), std::system_error);
    // The append threw, yet the line is in the file. An error after a transition therefore means
    // "not known to be synced" and not "not written".
    EXPECT_EQ(JournalReader::read(f.path).events.size(), 1u);
    EXPECT_TRUE(f.appender.hasUnsyncedData());
    f.controls.failSync = false;
    f.appender.append(transition()); // the caller repeats it: twice in the file, allowed
    EXPECT_EQ(JournalReader::read(f.path).events.size(), 2u);
}

TEST(JournalAppender, PeriodicFailureIsReportedOnceByTheNextCall)
{
    Faulty f;
    f.controls.refuseWrites = true;
    f.appender.append(appenderNotice(1)); // waits in the buffer
    // The pass itself does not throw; it keeps the failure for the next call to report.
    f.appender.periodicPass();
    f.controls.refuseWrites = false;
    EXPECT_THROW(f.appender.append(appenderNotice(2)), std::system_error); // reported, event not written
    EXPECT_EQ(contentsOf(f.path), "");
    f.appender.append(appenderNotice(3));
    // Event 2 was dropped by the call that reported the failure, so the file holds 1 and then 3.
    EXPECT_EQ(contentsOf(f.path), JournalLine::encode(appenderNotice(1)) + JournalLine::encode(appenderNotice(3)));

    f.controls.failSync = true;
    f.appender.periodicPass();
    f.controls.failSync = false;
    // This flush asks for no sync and syncing works again, so the error can only be the one kept
    // from the pass. The flush after it must succeed, which shows that it is reported once.
    EXPECT_THROW(f.appender.flush(false), std::system_error);
    f.appender.flush(true);
}

TEST(JournalAppender, ClosedRefusesAppendsAndIgnoresTheRest)
{
    Faulty f;
    f.appender.append(appenderNotice(1));
    f.appender.close();
    // The notice had not been synced, so closing does it.
    EXPECT_EQ(f.controls.syncs, 1);
    try {
        f.appender.append(appenderNotice(2));
        FAIL();
    } catch (const JournalError &e) {
        EXPECT_EQ(e.kind(), JournalError::Kind::closed);
    }
    // After a close these calls do nothing; a throw from either would fail the test.
    f.appender.flush(true);
    f.appender.close();
}

TEST(JournalAppender, FailedCloseReportsTheUnwrittenLines)
{
    Faulty f;
    f.appender.append(appenderNotice(1));
    f.controls.refuseWrites = true;
    f.appender.append(appenderNotice(2));
    f.appender.append(appenderNotice(3));
    try {
        f.appender.close();
        FAIL() << "close succeeded";
    } catch (const JournalCloseError &e) {
        EXPECT_EQ(e.unwrittenLines(), (std::vector<std::string>{JournalLine::encode(appenderNotice(2)), JournalLine::encode(appenderNotice(3))}));
        EXPECT_NE(std::string(e.what()).find("2 línea(s)"), std::string::npos);
    }
    // A close that throws still leaves the appender closed, and the waiting lines now exist only
    // in the error.
    EXPECT_TRUE(f.appender.isClosed());
    EXPECT_THROW(f.appender.append(appenderNotice(4)), JournalError);
}

TEST(JournalAppender, FailedCloseReportsAHalfWrittenLineWhole)
{
    Faulty f;
    f.controls.shortWrite = 7;
    f.controls.failAfterShort = true;
    f.appender.append(appenderNotice(1)); // 7 bytes reach the file, then the write fails
    f.appender.append(appenderNotice(2)); // 7 more bytes of line 1, then a failure
    f.controls.refuseWrites = true;
    try {
        f.appender.close();
        FAIL() << "close succeeded";
    } catch (const JournalCloseError &e) {
        EXPECT_EQ(e.unwrittenLines(), (std::vector<std::string>{JournalLine::encode(appenderNotice(1)), JournalLine::encode(appenderNotice(2))}));
    }
    EXPECT_EQ(contentsOf(f.path), JournalLine::encode(appenderNotice(1)).substr(0, 14));
}

TEST(JournalAppender, DevFullIsARealFailure)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // On Linux this device can be opened, but writes to it fail with ENOSPC, so the error here
    // comes from the system and not from the wrapper.
    JournalAppender a(PosixJournalFile::open("/dev/full"));
    a.append(appenderNotice(1)); // waits: below the limit
    EXPECT_EQ(a.bufferedBytes(), JournalLine::encode(appenderNotice(1)).size());
    try {
        a.flush(false);
        FAIL();
    } catch (const std::system_error &e) {
        EXPECT_EQ(e.code().value(), ENOSPC);
    }
    try {
        a.close();
        FAIL();
    } catch (const JournalCloseError &e) {
        // The failed flush kept the line, so close can still report it.
        EXPECT_EQ(e.unwrittenLines().size(), 1u);
    }
}

} // namespace
} // namespace taldo::store
