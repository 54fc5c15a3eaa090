/*
 * Runs the app model's library services against a real database: the one-time seeding of built-in
 * workouts, and the check that turns a library workout into a launchable program or a reason for
 * refusing it. Most tests open a guest partition first, because the helpers reach the repository,
 * settings and database through the started model. Asynchronous calls are run to their end with
 * syncWait, and the outcome is read back from the stored workouts, the seeded flag, the banner or
 * the returned check. Thresholds and trainer rules reach the launch check through the cache, so
 * tests plant them there.
 */
#include "app/models/AppFixture.h"

#include "core/structure/LibrarySeeds.h"
#include "core/structure/WorkoutText.h"
#include "core/support/RecordCoding.h"
#include "store/LibraryRepository.h"
#include "store/SettingsRepository.h"
#include "api/models/ThresholdsOut.h"
#include "core/program/TrainerProgram.h"

#include <SQLiteCpp/Database.h>

namespace taldo::app::test {
namespace {

using runtime::syncWait;

// A guest partition open on a real database.
class Library : public AppFixture {
protected:
    AppModel &guest()
    {
        // Set before the model starts, so that start-up already opens the guest partition.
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
        // The trigger is temporary, so it exists only on the writer's connection. Its condition
        // counts rows before each insert: the first sees 0 and passes, the second sees 1 and
        // aborts. Rows already stored count too, so the library must be empty for one insert to
        // get through.
        model->db()->writer()->write([](SQLite::Database &db) {
            db.exec("CREATE TEMP TRIGGER one_only BEFORE INSERT ON library_workout "
                    "WHEN (SELECT count(*) FROM library_workout) >= 1 BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
        });
    }
    // Has to go through the writer as well, since no other connection sees the temporary trigger.
    // Dropping it when it does not exist is an SQL error, so call onlyOneInsert() first.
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
    // Both lists get the same sort, so the comparison does not depend on the order of the rows
    // read or of the seed list.
    store::LibraryRepository::sortInLibraryOrder(stored);
    auto sortedExpected = expected;
    store::LibraryRepository::sortInLibraryOrder(sortedExpected);
    EXPECT_EQ(stored, sortedExpected);
    EXPECT_TRUE(seeded());
    EXPECT_FALSE(app.banner());

    // Emptied later, it stays empty.
    for (const auto &w : stored)
        syncWait(app.library()->remove(w.id));
    // The flag set by the first call decides here; going by the empty library alone would bring
    // the seeds back.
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
    // The row left behind is the first seed: seeds go in one by one in list order, and a later
    // failure does not take back those already stored.
    EXPECT_EQ(all()[0].id, core::LibrarySeeds::workouts(clock->wall())[0].id);
    EXPECT_FALSE(seeded());

    noMoreInserts();
    syncWait(app.seedLibraryIfNeeded());
    EXPECT_EQ(all().size(), 1u); // not completed: the library was no longer empty
    EXPECT_TRUE(seeded());
}

api::ThresholdEntry threshold(const std::string &metric, double value)
{
    api::ThresholdEntry entry;
    entry.metric = metric;
    entry.discipline = "bike";
    // Filled by position, so this depends on the field order of ThresholdValue, with the number
    // last.
    entry.in_force = api::ThresholdValue{std::nullopt, "2024-01-01", "manual", std::nullopt, "", value};
    return entry;
}

core::LibraryWorkout workoutOf(const std::string &text)
{
    core::LibraryWorkout w;
    w.id = core::Uuid::random();
    w.name = "Prueba";
    w.structure = core::WorkoutText::parse(text);
    return w;
}

TEST_F(Library, LaunchChecks)
{
    AppModel &app = guest();
    const auto check = [&](const std::string &text) { return syncWait(app.libraryProgram(workoutOf(text))); };
    const auto missing = [](const char *t) { return AppModel::LaunchCheck::missing(t); };
    EXPECT_EQ(check("10' 90%"), missing("Falta tu FTP: inicia sesión y sincroniza"));
    EXPECT_EQ(check("10' fc 80-90%"), missing("Falta tu umbral de lactato (LTHR): inicia sesión y sincroniza"));
    // One step without its threshold refuses the whole workout, although the 200 W step needs
    // none.
    EXPECT_EQ(check("10' 200w\n10' hrmax 80-90%"), missing("Falta tu FC máxima: inicia sesión y sincroniza"));

    const auto ready = check("10' 200w\n5' hr 140bpm");
    ASSERT_TRUE(ready.isReady());
    EXPECT_EQ(ready.program()->kind, "library");
    EXPECT_EQ(ready.program()->title, "Prueba");
    EXPECT_EQ(ready.program()->rules, core::LiveRules::defaults().dictionary());

    // An FTP of 0 counts as missing, while the LTHR of 170 cached beside it is used.
    api::ThresholdsOut cached{"2024-01-01", {threshold("ftp", 0), threshold("lthr", 170)}};
    syncWait(app.cache()->put("thresholds", cached));
    EXPECT_EQ(check("10' 90%"), missing("Falta tu FTP: inicia sesión y sincroniza"));
    EXPECT_TRUE(check("10' fc 80-90%").isReady());
    cached.items[0] = threshold("ftp", 250);
    syncWait(app.cache()->put("thresholds", cached));
    EXPECT_TRUE(check("10' 90%").isReady());

    auto invalid = workoutOf("10' 200w");
    // Appended straight to the structure, not parsed from text: a repeat of zero passes with
    // nothing inside must come back as Invalid, not as a missing threshold.
    invalid.structure.items.push_back(core::LocalItem::repeat(0, {}));
    const auto refused = syncWait(app.libraryProgram(invalid));
    ASSERT_FALSE(refused.isReady());
    EXPECT_TRUE(std::holds_alternative<AppModel::LaunchCheck::Invalid>(refused.value));
    EXPECT_TRUE(QString::fromStdString(refused.text()).at(0).isUpper()) << refused.text();
}

TEST_F(Library, LaunchRulesComeFromTheFirstCachedProgram)
{
    AppModel &app = guest();
    core::TrainerProgram b;
    b.rules = {{"countdown_s", 9}};
    core::TrainerProgram a;
    a.rules = {{"countdown_s", 7}};
    // Stored b before a, so getting 7 and not 9 shows that key order picks the program, not the
    // order of writing.
    syncWait(app.cache()->put("program.b", b));
    syncWait(app.cache()->put("program.a", a));
    const auto ready = syncWait(app.libraryProgram(workoutOf("10' 200w")));
    ASSERT_TRUE(ready.isReady());
    EXPECT_EQ(ready.program()->rules.at("countdown_s"), 7);

    // An unreadable first program gives the defaults.
    syncWait(app.cache()->put("program.0", std::string("no es un programa")));
    // "program.0" sorts before "program.a", and the check does not move on to the next readable
    // program, which would give 7.
    EXPECT_EQ(syncWait(app.libraryProgram(workoutOf("10' 200w"))).program()->rules.at("countdown_s"),
              core::LiveRules::defaults().countdown_s);
}

TEST_F(Library, NoPartitionNoSeedingNoBanner)
{
    AppModel &app = make();
    syncWait(app.seedLibraryIfNeeded());
    EXPECT_FALSE(app.banner());
    // The launch check compiles with nothing cached.
    EXPECT_TRUE(syncWait(app.libraryProgram(workoutOf("10' 200w"))).isReady());
    // Absolute watts compile without any threshold, but 90% still needs an FTP.
    EXPECT_FALSE(syncWait(app.libraryProgram(workoutOf("10' 90%"))).isReady());
}

} // namespace
} // namespace taldo::app::test
