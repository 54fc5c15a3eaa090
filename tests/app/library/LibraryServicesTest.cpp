#include "app/models/AppFixture.h"

#include "core/structure/LibrarySeeds.h"
#include "core/structure/WorkoutText.h"
#include "store/LibraryRepository.h"
#include "store/SettingsRepository.h"

#include <SQLiteCpp/Database.h>

namespace taldo::app::test {
namespace {

using runtime::syncWait;

// A guest partition open on a real database.
class Library : public AppFixture {
protected:
    AppModel &guest()
    {
        defaults->setValue("taldo.startAsGuest", true);
        return started();
    }
    std::vector<core::LibraryWorkout> all() { return syncWait(model->library()->all()); }
    bool seeded() { return syncWait(model->settings()->get(std::string(AppModel::librarySeededKey), false)); }
    core::LibraryWorkout own(const std::string &name)
    {
        core::LibraryWorkout w;
        w.id = core::Uuid::random();
        w.name = name;
        w.sport = "cycling";
        w.structure = core::WorkoutText::parse("10' 200w");
        return w;
    }
    // Every insert after the first fails, as a full disk would.
    void onlyOneInsert()
    {
        model->db()->writer()->write([](SQLite::Database &db) {
            db.exec("CREATE TEMP TRIGGER one_only BEFORE INSERT ON library_workout "
                    "WHEN (SELECT count(*) FROM library_workout) >= 1 BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
        });
    }
    void noMoreInserts()
    {
        model->db()->writer()->write([](SQLite::Database &db) { db.exec("DROP TRIGGER one_only"); });
    }
};

TEST_F(Library, SeedsAnEmptyLibraryOnce)
{
    AppModel &app = guest();
    syncWait(app.seedLibraryIfNeeded());
    const auto expected = core::LibrarySeeds::workouts(clock->wall());
    auto stored = all();
    store::LibraryRepository::sortInLibraryOrder(stored);
    auto sortedExpected = expected;
    store::LibraryRepository::sortInLibraryOrder(sortedExpected);
    EXPECT_EQ(stored, sortedExpected);
    EXPECT_TRUE(seeded());
    EXPECT_FALSE(app.banner());

    // Emptied later, it stays empty.
    for (const auto &w : stored)
        syncWait(app.library()->remove(w.id));
    syncWait(app.seedLibraryIfNeeded());
    EXPECT_TRUE(all().empty());
}

TEST_F(Library, ALibraryWithWorkoutsIsOnlyMarked)
{
    AppModel &app = guest();
    syncWait(app.library()->save(own("Mío")));
    syncWait(app.seedLibraryIfNeeded());
    EXPECT_EQ(all().size(), 1u);
    EXPECT_TRUE(seeded());
}

TEST_F(Library, AFailedSeedingIsTriedAgain)
{
    AppModel &app = guest();
    onlyOneInsert();
    syncWait(app.seedLibraryIfNeeded());
    ASSERT_TRUE(app.banner());
    EXPECT_EQ(app.banner()->text, "No se pudieron crear los entrenamientos incluidos.");
    EXPECT_EQ(app.banner()->tone, design::ChipTone::bad);
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(all()[0].id, core::LibrarySeeds::workouts(clock->wall())[0].id);
    EXPECT_FALSE(seeded());

    noMoreInserts();
    syncWait(app.seedLibraryIfNeeded());
    EXPECT_EQ(all().size(), 1u); // not completed: the library was no longer empty
    EXPECT_TRUE(seeded());
}

TEST_F(Library, NoPartitionNoSeedingNoBanner)
{
    AppModel &app = make();
    syncWait(app.seedLibraryIfNeeded());
    EXPECT_FALSE(app.banner());
}

} // namespace
} // namespace taldo::app::test
