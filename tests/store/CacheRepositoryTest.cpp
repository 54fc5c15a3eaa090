/*
 * Stores JSON values in the cache table through CacheRepository and reads them back, both by the
 * repository and by plain SQL on the same database. The fixture ties an in-memory database, a
 * clock set by hand and the repository together, so fetch times are exact and the stored form can
 * be seen without the decoder.
 */
#include "store/CacheRepository.h"

#include "core/support/RecordCoding.h"
#include "runtime/ManualClock.h"

#include "Await.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <map>

namespace taldo::store {
namespace {

using core::Instant;
using testing::await;

struct CacheFixture {
    // The order of the members matters: repo is built from db and clock, so both must be declared
    // before it.
    Database db = Database::inMemory();
    runtime::ManualClock clock{Instant{100.25}};
    CacheRepository repo{db, clock};

    std::string storedText(const std::string &key)
    {
        // Shows the storage class before the text, as in blob:"hola", and gives "none" when the
        // key has no row.
        return db.writer()->read([&](SQLite::Database &c) {
            SQLite::Statement s(c, "SELECT typeof(value) || ':' || CAST(value AS TEXT) FROM cache WHERE key = ?");
            s.bind(1, key);
            return s.executeStep() ? s.getColumn(0).getString() : std::string("none");
        });
    }
    int rows()
    {
        return db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM cache").getInt(); });
    }
};

TEST(CacheRepository, PutThenGetGivesValueAndFetchTime)
{
    CacheFixture f;
    EXPECT_EQ(await(f.repo.get<std::string>("absent")), std::nullopt);
    await(f.repo.put("program.a", std::map<std::string, std::string>{{"url", "a/b"}}));
    EXPECT_EQ(f.storedText("program.a"), R"(blob:{"url":"a/b"})");
    auto entry = await(f.repo.get<std::map<std::string, std::string>>("program.a"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->fetchedAt, Instant{100.25});
    EXPECT_EQ(entry->value.at("url"), "a/b");

    // A second put on the same key replaces the value and the time, 100.25 then 200, and the table
    // keeps one row.
    f.clock.setWall(Instant{200});
    await(f.repo.put("program.a", std::map<std::string, std::string>{{"url", "c"}}));
    entry = await(f.repo.get<std::map<std::string, std::string>>("program.a"));
    EXPECT_EQ(entry->fetchedAt, Instant{200});
    EXPECT_EQ(entry->value.at("url"), "c");
    EXPECT_EQ(f.rows(), 1);
}

TEST(CacheRepository, BareTextIsAFragmentAndWrongTypeFails)
{
    CacheFixture f;
    await(f.repo.put("t", std::string("hola")));
    EXPECT_EQ(f.storedText("t"), "blob:\"hola\"");
    EXPECT_EQ(await(f.repo.get<std::string>("t"))->value, "hola");
    EXPECT_THROW(await(f.repo.get<std::int64_t>("t")), core::json::DecodeError);
    EXPECT_EQ(f.rows(), 1); // the row stays
    EXPECT_THROW(await(f.repo.put("n", std::nan(""))), core::json::EncodeError);
    EXPECT_EQ(f.rows(), 1);
}

TEST(CacheRepository, KeysByExactPrefix)
{
    CacheFixture f;
    for (const char *key : {"program.b", "program.A", "programs", "progra", "calendar.2024", "Program.x", "a%b", "a_b", "axb"})
        await(f.repo.put(key, true));
    // The dot and the case count: "programs", "progra" and "Program.x" stay out, and "A" sorts
    // before "b".
    EXPECT_EQ(await(f.repo.keys("program.")), (std::vector<std::string>{"program.A", "program.b"}));
    EXPECT_EQ(await(f.repo.keys("")).size(), 9u);
    // % and _ are wildcards in LIKE, but here they stand for themselves: "a%" must not find "axb"
    // or "a_b".
    EXPECT_EQ(await(f.repo.keys("a%")), (std::vector<std::string>{"a%b"}));
    EXPECT_EQ(await(f.repo.keys("a_")), (std::vector<std::string>{"a_b"}));
}

TEST(CacheRepository, RemoveAndCaseSensitiveKeys)
{
    CacheFixture f;
    await(f.repo.put("Key", 1));
    await(f.repo.put("key", 2));
    EXPECT_EQ(f.rows(), 2);
    await(f.repo.remove("KEY")); // not stored: no error
    await(f.repo.remove("key"));
    EXPECT_EQ(await(f.repo.get<std::int64_t>("Key"))->value, 1);
    EXPECT_EQ(await(f.repo.get<std::int64_t>("key")), std::nullopt);
}

} // namespace
} // namespace taldo::store
