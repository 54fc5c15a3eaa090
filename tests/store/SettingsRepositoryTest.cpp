/*
 * Sets and reads settings through the repository's awaited calls, then looks at the same in-memory
 * database with raw SQL to see what was kept. Each test builds its own database, so no key carries
 * over.
 */
#include "store/SettingsRepository.h"

#include "Await.h"
#include "core/support/RecordCoding.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

namespace taldo::store {
namespace {

using testing::await;

// Gives a row as storage type and text, such as `blob:true`, so that a test sees the encoding
// itself; `none` means the key has no row.
std::string stored(const Database &db, const std::string &key)
{
    return db.writer()->read([&](SQLite::Database &c) {
        SQLite::Statement s(c, "SELECT typeof(value) || ':' || CAST(value AS TEXT) FROM setting WHERE key = ?");
        s.bind(1, key);
        return s.executeStep() ? s.getColumn(0).getString() : std::string("none");
    });
}

TEST(SettingsRepository, DefaultUntilSet)
{
    auto db = Database::inMemory();
    SettingsRepository repo(db);
    EXPECT_EQ(await(repo.get<std::int64_t>("retention.days", 30)), 30);
    EXPECT_EQ(stored(db, "retention.days"), "none");
    await(repo.set("retention.days", std::int64_t{7}));
    EXPECT_EQ(await(repo.get<std::int64_t>("retention.days", 30)), 7);
    // Keys match by case: the 7 kept under the lower-case key is not found here, so the default
    // comes back.
    EXPECT_EQ(await(repo.get<std::int64_t>("Retention.days", 30)), 30);
    await(repo.set("retention.days", std::int64_t{9}));
    EXPECT_EQ(await(repo.get<std::int64_t>("retention.days", 0)), 9);
    // Setting the key twice replaced its row, and reading defaults added none.
    EXPECT_EQ(db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM setting").getInt(); }), 1);
}

TEST(SettingsRepository, FragmentsAndTypeMismatch)
{
    auto db = Database::inMemory();
    SettingsRepository repo(db);
    await(repo.set("library.seeded", true));
    await(repo.set("ui.theme", std::string("obsidiana")));
    EXPECT_EQ(stored(db, "library.seeded"), "blob:true");
    EXPECT_EQ(stored(db, "ui.theme"), "blob:\"obsidiana\"");
    EXPECT_EQ(await(repo.get("ui.theme", std::string("system"))), "obsidiana");
    // A kept string read as a bool throws; it does not fall back to the default.
    EXPECT_THROW(await(repo.get("ui.theme", false)), core::json::DecodeError);
    EXPECT_THROW(await(repo.set("x", std::numeric_limits<double>::infinity())), core::json::EncodeError);
    EXPECT_EQ(stored(db, "x"), "none");
}

} // namespace
} // namespace taldo::store
