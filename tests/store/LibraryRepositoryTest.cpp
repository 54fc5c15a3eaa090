/*
 * Checks LibraryRepository on an in-memory database: saving, listing order, search and damaged
 * rows. The tests go through the repository's awaited calls, and use SQL on the same database
 * where the stored form matters. A workout is stored twice over, as plain columns and as JSON text
 * in the workout column, and both must follow each save. Reads decode the JSON, so a row with bad
 * text there fails even when its columns are intact.
 */
#include "store/LibraryRepository.h"

#include "core/structure/LibrarySeeds.h"

#include "Await.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

namespace taldo::store {
namespace {

using testing::await;

// An idByte of 0 keeps the random id. Another value gives an id whose last byte alone is set, so a
// test can fix the order of ids: 0x10 comes before 0x20.
core::LibraryWorkout workout(std::string name, std::uint8_t idByte = 0)
{
    core::LibraryWorkout w;
    w.id = core::Uuid::random();
    if (idByte)
        w.id = core::Uuid{}, w.id.bytes[15] = idByte;
    w.name = std::move(name);
    w.sport = "cycling";
    // 10.5 and 20.25 are exact in binary, so the times can be compared with == after a trip
    // through the database.
    w.created_at = core::Instant{10.5};
    w.updated_at = core::Instant{20.25};
    return w;
}

std::vector<std::string> names(const std::vector<core::LibraryWorkout> &list)
{
    std::vector<std::string> out;
    for (const auto &w : list)
        out.push_back(w.name);
    return out;
}

TEST(LibraryRepository, EmptyLibrary)
{
    auto db = Database::inMemory();
    LibraryRepository repo(db);
    EXPECT_TRUE(await(repo.all()).empty());
    EXPECT_TRUE(await(repo.search("x")).empty());
    EXPECT_EQ(await(repo.get(core::Uuid::random())), std::nullopt);
    // Removing an id that is not stored completes without an error.
    await(repo.remove(core::Uuid::random()));
}

TEST(LibraryRepository, SaveStoresRowAndOverwrites)
{
    auto db = Database::inMemory();
    LibraryRepository repo(db);
    auto w = workout("Umbral");
    w.folder = "Base/Invierno";
    await(repo.save(w));
    EXPECT_EQ(await(repo.get(w.id)), w);
    const auto stored = db.writer()->read([](SQLite::Database &c) {
        SQLite::Statement s(c, "SELECT name, folder, updatedAt, workout FROM library_workout");
        s.executeStep();
        return std::tuple{s.getColumn(0).getString(), s.getColumn(1).getString(), s.getColumn(2).getDouble(),
                          s.getColumn(3).getString()};
    });
    EXPECT_EQ(std::get<0>(stored), "Umbral");
    EXPECT_EQ(std::get<1>(stored), "Base/Invierno");
    EXPECT_EQ(std::get<2>(stored), 20.25);
    // These checks look for pieces of the raw text, so they depend on compact JSON with no space
    // after the colon.
    EXPECT_NE(std::get<3>(stored).find("\"created_at\":10.5"), std::string::npos);
    EXPECT_NE(std::get<3>(stored).find("\"id\":\"" + w.id.toString() + "\""), std::string::npos);
    EXPECT_NE(std::get<3>(stored).find("Base/Invierno"), std::string::npos);

    w.name = "Umbral largo";
    // An overwrite replaces the whole row: the old folder must become NULL in its column, not
    // linger because the new value is absent.
    w.folder.reset();
    await(repo.save(w));
    // A single entry shows that the second save replaced the row with the same id instead of
    // adding one.
    EXPECT_EQ(await(repo.all()), std::vector{w});
    const auto columns = db.writer()->read([](SQLite::Database &c) {
        return std::pair{c.execAndGet("SELECT name FROM library_workout").getString(),
                         c.execAndGet("SELECT folder IS NULL FROM library_workout").getInt()};
    });
    EXPECT_EQ(columns, std::pair(std::string("Umbral largo"), 1));
    await(repo.remove(w.id));
    EXPECT_TRUE(await(repo.all()).empty());
}

TEST(LibraryRepository, LibraryOrder)
{
    auto db = Database::inMemory();
    LibraryRepository repo(db);
    // Saved out of order on purpose. The expected order ignores case, so "alfa" comes before
    // "Zeta", and compares digits as numbers, so "serie 2" comes before "Serie 10" although the
    // character '1' is less than '2'.
    await(repo.save(workout("Serie 10", 1)));
    await(repo.save(workout("serie 2", 2)));
    await(repo.save(workout("Zeta", 3)));
    await(repo.save(workout("alfa", 4)));
    await(repo.save(workout("Igual", 0x20)));
    // The larger id was saved first, so the order of insertion cannot pass for the order of ids.
    await(repo.save(workout("Igual", 0x10)));
    const auto list = await(repo.all());
    EXPECT_EQ(names(list), (std::vector<std::string>{"alfa", "Igual", "Igual", "serie 2", "Serie 10", "Zeta"}));
    EXPECT_EQ(list[1].id.bytes[15], 0x10); // equal names: id text order
    EXPECT_EQ(list[2].id.bytes[15], 0x20);
}

TEST(LibraryRepository, CaseOnlyDifferenceIsNotATie)
{
    // The same two workouts in opposite order: the sorted result must not depend on where each one
    // started.
    std::vector<core::LibraryWorkout> a{workout("abc", 1), workout("ABC", 2)};
    std::vector<core::LibraryWorkout> b{workout("ABC", 2), workout("abc", 1)};
    LibraryRepository::sortInLibraryOrder(a);
    LibraryRepository::sortInLibraryOrder(b);
    EXPECT_EQ(names(a), names(b));
}

TEST(LibraryRepository, NamesSortLikeWorkouts)
{
    std::vector<std::string> folders{"Zeta", "serie 2", "Serie 10", "alfa", "ABC", "abc"};
    LibraryRepository::sortNamesInLibraryOrder(folders);
    // Names that differ only in case put the lower-case one first, and both precede "alfa" only
    // because b comes before l.
    EXPECT_EQ(folders, (std::vector<std::string>{"abc", "ABC", "alfa", "serie 2", "Serie 10", "Zeta"}));
}

TEST(LibraryRepository, SearchIgnoresCaseAndAccents)
{
    auto db = Database::inMemory();
    LibraryRepository repo(db);
    for (const auto &w : core::LibrarySeeds::workouts(core::Instant{0}))
        await(repo.save(w));
    auto tagged = workout("Sin nombre");
    tagged.tags = {"cuestas"};
    await(repo.save(tagged));

    const auto all = await(repo.all());
    // A query of white space alone is no filter: it returns the full list in library order.
    EXPECT_EQ(await(repo.search(" \n\t ")), all);
    const auto calib = names(await(repo.search("calibracion")));
    ASSERT_EQ(calib.size(), 1u);
    // rfind with position 0 can match only at the start, so it tests a prefix. The query had no
    // accent, while the name holds the two UTF-8 bytes of ó.
    EXPECT_EQ(calib[0].rfind("Calibraci\xC3\xB3n HR", 0), 0u);
    const auto ramps = names(await(repo.search("RAMPAS")));
    ASSERT_FALSE(ramps.empty());
    EXPECT_EQ(ramps[0].rfind("Rampas 4", 0), 0u);
    // The word appears only in the tags of this workout, so tags are searched as well as names.
    EXPECT_EQ(names(await(repo.search("cuestas"))), std::vector<std::string>{"Sin nombre"});
    EXPECT_TRUE(await(repo.search("cycling")).empty()); // sport is not searched
    EXPECT_TRUE(await(repo.search("taldo")).size() > 1); // seeds live in folder "TALDO"
    EXPECT_EQ(names(await(repo.search("sin nombre"))), std::vector<std::string>{"Sin nombre"});
}

TEST(LibraryRepository, DamagedRowFailsReadsUntilRepaired)
{
    auto db = Database::inMemory();
    LibraryRepository repo(db);
    auto w = workout("A");
    await(repo.save(w));
    // This is valid JSON but not a workout, so the SQL succeeds and the failure comes from
    // decoding. The name column still reads "A".
    db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE library_workout SET workout = '{\"name\":1}'"); });
    EXPECT_THROW(await(repo.all()), RowDecodeError);
    EXPECT_THROW(await(repo.search("a")), RowDecodeError);
    EXPECT_THROW(await(repo.get(w.id)), RowDecodeError);
    // Saving does not need to decode the old row, which is what lets it repair the damage.
    await(repo.save(w));
    EXPECT_EQ(await(repo.all()).size(), 1u);
}

} // namespace
} // namespace taldo::store
