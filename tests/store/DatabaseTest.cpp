#include "store/Database.h"
#include "store/Migrations.h"
#include "store/Migrator.h"

#include "TempDir.h"
#include "support/FileModes.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace taldo::store {
namespace {

using testing::TempDir;

// Puts the type, name and SQL of each schema object on a line of its own. Sorting by name makes
// two results comparable as plain strings, whatever order the objects were created in.
std::string schemaOf(ConnectionPool &pool)
{
    return pool.read([](SQLite::Database &db) {
        std::string out;
        SQLite::Statement s(db, "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
        while (s.executeStep())
            out += s.getColumn(0).getString() + " " + s.getColumn(1).getString() + ": " + s.getColumn(2).getString() + "\n";
        return out;
    });
}

// Describes each column in table order as one string, such as "seq INTEGER NOT NULL PK2" for a
// required column that is second in the primary key. A default follows as its SQL text, quotes
// included, which is why the expected value reads DEFAULT '[]'.
std::vector<std::string> columnsOf(ConnectionPool &pool, const std::string &table)
{
    return pool.read([&](SQLite::Database &db) {
        std::vector<std::string> out;
        SQLite::Statement s(db, "SELECT name, type, \"notnull\", pk, dflt_value FROM pragma_table_info(?) ORDER BY cid");
        s.bind(1, table);
        while (s.executeStep()) {
            std::string line = s.getColumn(0).getString() + " " + s.getColumn(1).getString();
            if (s.getColumn(2).getInt())
                line += " NOT NULL";
            // pk is 0 for a column outside the primary key and otherwise its position in the key,
            // counted from 1.
            if (s.getColumn(3).getInt())
                line += " PK" + std::to_string(s.getColumn(3).getInt());
            if (!s.getColumn(4).isNull())
                line += " DEFAULT " + s.getColumn(4).getString();
            out.push_back(line);
        }
        return out;
    });
}

TEST(Database, CreatesFolderAndFullSchema)
{
    TempDir dir;
    // None of the folders a, b and c exists yet, so opening must create the whole chain.
    const auto file = dir / "a/b/c/taldo-trainer.sqlite";
    Database db(file);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Migrator::appliedMigrations(*db.writer()), (std::vector<std::string>{"v1", "v2", "v3"}));

    EXPECT_EQ(columnsOf(*db.writer(), "ride"),
              (std::vector<std::string>{"id BLOB NOT NULL PK1", "athleteId TEXT NOT NULL", "state TEXT NOT NULL",
                                        "program TEXT NOT NULL", "ftpUsedW DOUBLE", "mode TEXT NOT NULL",
                                        "devices TEXT NOT NULL", "startedAtMs INTEGER", "utcOffsetMin INTEGER NOT NULL",
                                        "playerState TEXT", "laps TEXT NOT NULL", "pauses TEXT NOT NULL",
                                        "overlay TEXT NOT NULL", "sampleCount INTEGER NOT NULL", "fitPath TEXT",
                                        "activityId TEXT", "uploadedAt DOUBLE", "discardAfter DOUBLE",
                                        "updatedAt DOUBLE NOT NULL", "summary TEXT",
                                        "sourceEvents TEXT NOT NULL DEFAULT '[]'"}));
    EXPECT_EQ(columnsOf(*db.writer(), "ride_chunk"),
              (std::vector<std::string>{"rideId BLOB NOT NULL PK1", "seq INTEGER NOT NULL PK2", "samples TEXT NOT NULL"}));
    EXPECT_EQ(columnsOf(*db.writer(), "library_workout"),
              (std::vector<std::string>{"id BLOB NOT NULL PK1", "name TEXT NOT NULL", "folder TEXT",
                                        "updatedAt DOUBLE NOT NULL", "workout TEXT NOT NULL"}));
    EXPECT_EQ(columnsOf(*db.writer(), "cache"),
              (std::vector<std::string>{"key TEXT NOT NULL PK1", "value BLOB NOT NULL", "fetchedAt DOUBLE NOT NULL"}));
    EXPECT_EQ(columnsOf(*db.writer(), "outbox"),
              (std::vector<std::string>{"id BLOB NOT NULL PK1", "kind TEXT NOT NULL", "payload BLOB NOT NULL",
                                        "attempts INTEGER NOT NULL", "nextAttempt DOUBLE NOT NULL", "lastError TEXT",
                                        "state TEXT NOT NULL", "createdAt DOUBLE NOT NULL",
                                        "updatedAt DOUBLE NOT NULL", "seq INTEGER NOT NULL DEFAULT 0"}));
    EXPECT_EQ(columnsOf(*db.writer(), "setting"),
              (std::vector<std::string>{"key TEXT NOT NULL PK1", "value BLOB NOT NULL"}));

    // Indexes that SQLite makes by itself for primary keys have no SQL text, so the IS NOT NULL
    // test leaves just the ones a migration declared.
    const auto indexes = db.writer()->read([](SQLite::Database &c) {
        std::vector<std::string> out;
        SQLite::Statement s(c, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
        while (s.executeStep())
            out.push_back(s.getColumn(0).getString() + " on " + s.getColumn(1).getString());
        return out;
    });
    EXPECT_EQ(indexes, (std::vector<std::string>{"outbox_on_state_nextAttempt on outbox",
                                                 "ride_on_startedAtMs on ride", "ride_on_state_updatedAt on ride"}));
}

// SQLite's own files take the database file's mode; one an earlier version
// left open is tightened with what it left beside it.
TEST(Database, ItsFilesAreTheUsersOnly)
{
    const test::Umask usual;
    TempDir dir;
    const auto file = dir / "guest/taldo-trainer.sqlite";
    {
        Database db(file);
        db.writer()->write([](SQLite::Database &c) { c.exec("CREATE TABLE t(x)"); });
        // The modes are read while db is still open, because SQLite normally deletes the -wal and
        // -shm files when the last connection closes.
        for (const char *suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(test::modeOf(file.string() + suffix), 0600u) << suffix;
        EXPECT_EQ(test::modeOf(dir / "guest"), 0700u);
    }
    for (const char *suffix : {"", "-wal", "-shm"}) {
        // Append mode creates a side file that is gone and leaves the content of the database file
        // alone. All three are then opened up to 0644, so the 0600 found after reopening can come
        // from nothing but the reopening.
        std::ofstream(file.string() + suffix, std::ios::app).flush();
        std::filesystem::permissions(file.string() + suffix, std::filesystem::perms(0644));
    }
    Database reopened(file);
    for (const char *suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(test::modeOf(file.string() + suffix), 0600u) << suffix;
}

TEST(Database, ConnectionsUseWalAndNormalSync)
{
    TempDir dir;
    Database db(dir / "db.sqlite");
    // journal_mode is kept in the database file, but synchronous belongs to each connection. That
    // is why it is asked once through read and once more through write below.
    const auto [mode, sync] = db.writer()->read([](SQLite::Database &c) {
        return std::pair{c.execAndGet("PRAGMA journal_mode").getString(), c.execAndGet("PRAGMA synchronous").getInt()};
    });
    EXPECT_EQ(mode, "wal");
    EXPECT_EQ(sync, 1); // NORMAL
    const int writerSync = db.writer()->write([](SQLite::Database &c) { return c.execAndGet("PRAGMA synchronous").getInt(); });
    EXPECT_EQ(writerSync, 1);
}

TEST(Database, ReopeningAppliesNothingAndKeepsSchema)
{
    TempDir dir;
    const auto file = dir / "db.sqlite";
    // Declared outside the block so that the text outlives the first Database, which must be
    // closed before the file is opened again.
    std::string before;
    {
        Database db(file);
        before = schemaOf(*db.writer());
        db.writer()->write([](SQLite::Database &c) {
            c.exec("INSERT INTO setting (key, value) VALUES ('k', x'01')");
        });
    }
    Database again(file);
    EXPECT_EQ(schemaOf(*again.writer()), before);
    EXPECT_EQ(Migrator::appliedMigrations(*again.writer()), (std::vector<std::string>{"v1", "v2", "v3"}));
    // The row written before closing is still there, so reopening neither rebuilt nor emptied the
    // table.
    EXPECT_EQ(again.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM setting").getInt(); }), 1);
}

TEST(Database, FileWithOnlyV1GetsSourceEventsDefault)
{
    TempDir dir;
    const auto file = dir / "old.sqlite";
    {
        // A file as the first release left it: "v1" only, with one ride.
        auto pool = ConnectionPool::openFile(file, {});
        // Registering v1 alone leaves the file with one applied migration, so the Database opened
        // later still has v2 and v3 to run on it.
        Migrator onlyV1;
        onlyV1.registerMigration("v1", Migrations::v1);
        onlyV1.migrate(*pool);
        pool->write([](SQLite::Database &c) {
            // The ride exists before the column sourceEvents does. The table grows from 20 to 21
            // columns, and this old row must then read '[]' instead of NULL.
            c.exec("INSERT INTO ride (id, athleteId, state, program, mode, devices, utcOffsetMin, laps, pauses, overlay, "
                   "sampleCount, updatedAt) VALUES (x'00000000000000000000000000000001', 'a', 'synced', '{}', 'erg', '[]', "
                   "0, '[]', '[]', '[]', 0, 0)");
        });
        ASSERT_EQ(columnsOf(*pool, "ride").size(), 20u);
    }
    Database db(file);
    EXPECT_EQ(Migrator::appliedMigrations(*db.writer()), (std::vector<std::string>{"v1", "v2", "v3"}));
    EXPECT_EQ(columnsOf(*db.writer(), "ride").size(), 21u);
    EXPECT_EQ(db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT sourceEvents FROM ride").getString(); }),
              "[]");
}

// A file as the second release left it, with items queued: they keep
// every column and are numbered in the order they were read until then
// (creation time, then id), and a new item comes after them.
TEST(Database, FileWithV2NumbersItsOutboxInItsOrder)
{
    TempDir dir;
    const auto file = dir / "old.sqlite";
    {
        // The pool lives in this block so that it is released before Database opens the same file.
        auto pool = ConnectionPool::openFile(file, {});
        Migrator upToV2;
        upToV2.registerMigration("v1", Migrations::v1);
        upToV2.registerMigration("v2", Migrations::v2);
        upToV2.migrate(*pool);
        pool->write([](SQLite::Database &c) {
            // The rows go in as 03, 01, 02 so that insertion order cannot pass for the right
            // answer. Item 01 was created at 5 and comes first; 02 and 03 were both created at 20,
            // so the id decides, and the numbers become 1, 2 and 3.
            for (const char *row : {"(x'03', 'patchPlanned', x'7B7D', 2, 50, 'Sin conexión', 'pending', 20, 30)",
                                    "(x'01', 'uploadRide', x'7B7D', 0, 5, NULL, 'done', 5, 6)",
                                    "(x'02', 'patchPlanned', x'7B7D', 0, 20, NULL, 'pending', 20, 20)"})
                c.exec(std::string("INSERT INTO outbox (id, kind, payload, attempts, nextAttempt, lastError, state, "
                                   "createdAt, updatedAt) VALUES ") + row);
        });
    }
    Database db(file);
    EXPECT_EQ(Migrator::appliedMigrations(*db.writer()), (std::vector<std::string>{"v1", "v2", "v3"}));
    db.writer()->write([](SQLite::Database &c) {
        // This row has the lowest id and the earliest creation time and names no seq, whose column
        // default is 0. It must still get 4, since numbering after the upgrade follows arrival and
        // not time.
        c.exec("INSERT INTO outbox (id, kind, payload, attempts, nextAttempt, state, createdAt, updatedAt) "
               "VALUES (x'00', 'patchPlanned', x'7B7D', 0, 1, 'pending', 1, 1)");
    });
    const auto rows = db.writer()->read([](SQLite::Database &c) {
        std::vector<std::string> out;
        SQLite::Statement s(c, "SELECT hex(id), seq, attempts, lastError, createdAt FROM outbox ORDER BY seq");
        while (s.executeStep())
            out.push_back(s.getColumn(0).getString() + " " + s.getColumn(1).getString() + " " +
                          s.getColumn(2).getString() + " " + s.getColumn(3).getString() + " " +
                          s.getColumn(4).getString());
        return out;
    });
    // A NULL lastError reads as empty text, hence the two spaces in a row. createdAt is a DOUBLE
    // column, so the 5 that was inserted comes back as 5.0.
    EXPECT_EQ(rows, (std::vector<std::string>{"01 1 0  5.0", "02 2 0  20.0", "03 3 2 Sin conexión 20.0", "00 4 0  1.0"}));
}

TEST(Database, ChunkKeysAndNoForeignKey)
{
    auto db = Database::inMemory();
    db.writer()->write([](SQLite::Database &c) {
        // No ride with this id exists, so the insert succeeds only because ride_chunk does not
        // require one.
        c.exec("INSERT INTO ride_chunk (rideId, seq, samples) VALUES (x'0102', 0, '[]')");
    });
    EXPECT_THROW(db.writer()->write([](SQLite::Database &c) {
        // The same pair of rideId and seq breaks the primary key; either value alone may repeat.
        c.exec("INSERT INTO ride_chunk (rideId, seq, samples) VALUES (x'0102', 0, '[]')");
    }),
                 SQLite::Exception);
    EXPECT_EQ(db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM ride_chunk").getInt(); }), 1);
}

TEST(Database, InMemoryDatabasesShareNothing)
{
    auto a = Database::inMemory();
    auto b = Database::inMemory();
    // Written to a only; b must still count 0 rows while having its own full set of migrations.
    a.writer()->write([](SQLite::Database &c) { c.exec("INSERT INTO setting (key, value) VALUES ('k', x'01')"); });
    EXPECT_EQ(b.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM setting").getInt(); }), 0);
    EXPECT_EQ(Migrator::appliedMigrations(*b.writer()), (std::vector<std::string>{"v1", "v2", "v3"}));
}

TEST(Database, FailingMigrationRollsBackAndKeepsEarlierOnes)
{
    TempDir dir;
    auto pool = ConnectionPool::openFile(dir / "db.sqlite", {});
    Migrator m;
    m.registerMigration("first", [](SQLite::Database &c) { c.exec("CREATE TABLE a (x)"); });
    // The first statement works and the second fails. Table b must vanish with the failure while
    // table a and the record of "first" stay, which shows that each migration is committed on its
    // own and not as one batch.
    m.registerMigration("second", [](SQLite::Database &c) {
        c.exec("CREATE TABLE b (x)");
        c.exec("THIS IS NOT SQL");
    });
    EXPECT_THROW(m.migrate(*pool), SQLite::Exception);
    EXPECT_EQ(Migrator::appliedMigrations(*pool), (std::vector<std::string>{"first"}));
    EXPECT_TRUE(pool->read([](SQLite::Database &c) { return c.tableExists("a"); }));
    EXPECT_FALSE(pool->read([](SQLite::Database &c) { return c.tableExists("b"); }));
}

TEST(Database, NotADatabaseFailsToOpen)
{
    TempDir dir;
    const auto file = dir / "junk.sqlite";
    {
        // SQLite does not look at the header when a file is opened, only when it is first used.
        // The constructor throws because it goes on to work with the file.
        std::FILE *f = std::fopen(file.c_str(), "wb");
        std::fputs("this is certainly not an SQLite file, just some text that is long enough", f);
        std::fclose(f);
    }
    EXPECT_THROW(Database{file}, SQLite::Exception);
}

TEST(Database, ReadsOverlapAndSeeCommittedState)
{
    TempDir dir;
    Database db(dir / "db.sqlite");
    std::vector<std::thread> threads;
    // Shared by four threads, so it has to be atomic.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads are running. The rest
        // is captured by reference and lives until the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // An exception that left a thread's function would end the whole test program, so
                // it is counted here and judged after the joins.
                try {
                    db.writer()->write([&](SQLite::Database &c) {
                        SQLite::Statement s(c, "INSERT INTO setting (key, value) VALUES (?, x'01')");
                        // Keys run from "0-0" to "3-24" without a repeat, so a failure cannot be a
                        // clash of keys.
                        s.bind(1, std::to_string(t) + "-" + std::to_string(i));
                        s.exec();
                    });
                    db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM setting").getInt(); });
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // 4 threads with 25 inserts each give 100 rows; a lost write would show here even if nothing
    // threw.
    EXPECT_EQ(db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM setting").getInt(); }), 100);
}

} // namespace
} // namespace taldo::store
