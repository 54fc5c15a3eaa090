/*
 * Checks that work given to writeAsync and readAsync runs away from the calling thread and that
 * its result or exception comes back through await. The first test compares thread pointers on a
 * database file; the second makes a write fail in memory and reads what it left behind.
 */
#include "store/AsyncAccess.h"
#include "store/Database.h"

#include "Await.h"
#include "TempDir.h"

#include <QThread>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

namespace taldo::store {
namespace {

using testing::await;

TEST(AsyncAccess, WorkRunsOnStorageThreadsAndComesBack)
{
    testing::TempDir dir;
    Database db(dir / "db.sqlite");
    QThread *const caller = QThread::currentThread();
    QThread *writer = nullptr;
    QThread *reader = nullptr;
    // The lambdas fill locals by reference, which holds only because await keeps this function
    // here until the task has ended.
    await(writeAsync(db.writer(), [&](SQLite::Database &c) {
        writer = QThread::currentThread();
        c.exec("INSERT INTO setting (key, value) VALUES ('k', x'01')");
    }));
    const int count = await(readAsync(db.writer(), [&](SQLite::Database &c) {
        reader = QThread::currentThread();
        return c.execAndGet("SELECT count(*) FROM setting").getInt();
    }));
    EXPECT_EQ(count, 1);
    EXPECT_NE(writer, caller);
    EXPECT_NE(reader, caller);
    EXPECT_NE(reader, writer);
    EXPECT_EQ(QThread::currentThread(), caller);
}

TEST(AsyncAccess, ErrorsComeBackAndRollBack)
{
    auto db = Database::inMemory();
    EXPECT_THROW(await(writeAsync(db.writer(),
                                  [](SQLite::Database &c) {
                                      c.exec("INSERT INTO setting (key, value) VALUES ('k', x'01')");
                                      // Repeating key 'k' throws, and the count of 0 below shows
                                      // that the first insert was undone with it.
                                      c.exec("INSERT INTO setting (key, value) VALUES ('k', x'02')");
                                  })),
                 SQLite::Exception);
    EXPECT_EQ(await(readAsync(db.writer(), [](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM setting").getInt(); })),
              0);
}

} // namespace
} // namespace taldo::store
