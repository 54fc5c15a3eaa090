/*
 * Opens journals and databases in fresh temporary folders while a spy records which paths get
 * synced. A new file or folder survives a power cut only once the folder holding it is synced, so
 * the tests look for the parents.
 */
#include "store/Database.h"
#include "store/JournalFile.h"

#include "../TempDir.h"
#include "SyncSpy.h"

#include <gtest/gtest.h>

namespace taldo::store {
namespace {

using namespace testing;

TEST(FileSync, ANewJournalAndItsNewFoldersAreSyncedIntoTheFoldersHoldingThem)
{
    TempDir dir;
    SyncSpy spy;
    PosixJournalFile::open(dir / "a/rides/R.journal")->close();
    EXPECT_TRUE(spy.saw(dir.path()));      // holds the new "a"
    EXPECT_TRUE(spy.saw(dir / "a"));       // holds the new "rides"
    EXPECT_TRUE(spy.saw(dir / "a/rides")); // holds the new journal
}

TEST(FileSync, ReopeningAJournalSyncsNothing)
{
    TempDir dir;
    PosixJournalFile::open(dir / "rides/R.journal")->close();
    // Made after the first open, so that the syncs of creating the journal are not counted.
    SyncSpy spy;
    PosixJournalFile::open(dir / "rides/R.journal")->close();
    EXPECT_TRUE(spy.synced().empty());
}

TEST(FileSync, ANewDatabaseIsSyncedIntoItsNewFolder)
{
    TempDir dir;
    SyncSpy spy;
    { Database db(dir / "guest/taldo-trainer.sqlite"); }
    EXPECT_TRUE(spy.saw(dir.path()));
    EXPECT_TRUE(spy.saw(dir / "guest"));
}

} // namespace
} // namespace taldo::store
