#include "app/models/AppFixture.h"

#include "app/models/LibraryModel.h"
#include "core/structure/LibrarySeeds.h"
#include "core/structure/WorkoutText.h"

#include <SQLiteCpp/Database.h>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using core::LibraryWorkout;
using runtime::syncWait;

// A library model over the guest's partition.
class LibraryModelTest : public AppFixture {
protected:
    ~LibraryModelTest() override
    {
        library.reset();
        clock->advance(0s); // a parse cancelled with its draft ends
    }

    AppModel &open()
    {
        defaults->setValue("taldo.startAsGuest", true);
        started();
        library = std::make_shared<LibraryModel>(*clock);
        return *model;
    }
    void load() { syncWait(library->load(*model)); }
    void refresh() { syncWait(library->refresh(*model)); }
    bool save() { return syncWait(library->save(*model)); }

    LibraryWorkout stored(const std::string &name, std::optional<std::string> folder = std::nullopt,
                          std::int64_t revision = 1)
    {
        LibraryWorkout w;
        w.id = core::Uuid::random();
        w.name = name;
        w.sport = "cycling";
        w.folder = std::move(folder);
        w.revision = revision;
        w.created_at = core::Instant{1000};
        w.updated_at = core::Instant{1000};
        w.structure = core::WorkoutText::parse("10' 200w");
        syncWait(model->library()->save(w));
        return w;
    }
    void sql(const std::string &statement)
    {
        model->db()->writer()->write([&](SQLite::Database &db) { db.exec(statement); });
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &w : library->workouts())
            out.push_back(w.name);
        return out;
    }

    std::shared_ptr<LibraryModel> library;
};

TEST_F(LibraryModelTest, FirstLoadSeedsAndSelects)
{
    open();
    EXPECT_FALSE(library->loaded());
    load();
    EXPECT_TRUE(library->loaded());
    EXPECT_EQ(library->workouts().size(), core::LibrarySeeds::seeds().size());
    EXPECT_EQ(library->folders(), std::vector<std::string>{"TALDO"});
    ASSERT_NE(library->selected(), nullptr);
    EXPECT_EQ(library->selectedId(), library->workouts().front().id);
    EXPECT_EQ(library->draft(), nullptr);
    EXPECT_EQ(library->ftp(), std::nullopt);
}

TEST_F(LibraryModelTest, TheNamedWorkoutOpensOnTheFirstLoadOnly)
{
    open();
    const auto a = stored("Umbral");
    stored("umbral");
    defaults->setValue(QString::fromUtf8(LibraryModel::openWorkoutKey.data()), "Umbral");
    load();
    EXPECT_EQ(library->selectedId(), a.id);
    ASSERT_NE(library->draft(), nullptr);
    EXPECT_EQ(library->draft()->workout().id, a.id);
    EXPECT_FALSE(library->draft()->isNew());

    library->closeDraft();
    load();
    EXPECT_EQ(library->draft(), nullptr);
}

TEST_F(LibraryModelTest, TwoOfTheSameNameOpenTheFirstInStoreOrder)
{
    open();
    defaults->setValue(QString::fromUtf8(LibraryModel::openWorkoutKey.data()), "Igual");
    const auto a = stored("Igual");
    const auto b = stored("Igual");
    load();
    ASSERT_NE(library->draft(), nullptr);
    EXPECT_EQ(library->draft()->workout().id, std::min(a.id.toString(), b.id.toString()) == a.id.toString() ? a.id : b.id);
}

TEST_F(LibraryModelTest, AFailedFirstLoadStillCountsAsLoaded)
{
    open();
    stored("Umbral");
    defaults->setValue(QString::fromUtf8(LibraryModel::openWorkoutKey.data()), "Umbral");
    sql("INSERT INTO library_workout (id, name, folder, updatedAt, workout) VALUES (x'00', 'roto', NULL, 0, '{')");
    load();
    EXPECT_TRUE(library->loaded());
    ASSERT_TRUE(library->error());
    EXPECT_EQ(library->error()->rfind("No se pudo leer la biblioteca: ", 0), 0u);
    EXPECT_EQ(library->draft(), nullptr);

    // The library reads again: the failure text goes, the workout is not opened now.
    sql("DELETE FROM library_workout WHERE name = 'roto'");
    load();
    EXPECT_EQ(library->error(), std::nullopt);
    EXPECT_EQ(library->draft(), nullptr);
    EXPECT_EQ(names(), std::vector<std::string>{"Umbral"});
}

TEST_F(LibraryModelTest, SearchAndFolders)
{
    open();
    stored("Rodaje", "Base");
    const auto umbral = stored("Umbral", "Calidad");
    syncWait(model->seedLibraryIfNeeded()); // nothing: the library is not empty
    load();
    EXPECT_EQ(library->folders(), (std::vector<std::string>{"Base", "Calidad"}));

    library->setQuery("   ");
    refresh();
    EXPECT_EQ(names(), (std::vector<std::string>{"Rodaje", "Umbral"}));

    library->setQuery("zzz");
    refresh();
    EXPECT_TRUE(library->workouts().empty());
    EXPECT_TRUE(library->visible().empty());
    EXPECT_EQ(library->selectedId(), std::nullopt);
    EXPECT_EQ(library->folders(), (std::vector<std::string>{"Base", "Calidad"}));

    // Still matched but outside the folder: kept selected, not shown.
    library->setQuery("");
    refresh();
    library->setSelectedId(umbral.id);
    library->setFolder("Base");
    refresh();
    EXPECT_EQ(library->selectedId(), umbral.id);
    EXPECT_EQ(library->visible().size(), 1u);

    // A folder whose last workout went: back to all folders.
    syncWait(model->library()->remove(library->visible().front().id));
    refresh();
    EXPECT_EQ(library->folder(), std::nullopt);
    EXPECT_EQ(library->folders(), std::vector<std::string>{"Calidad"});
}

TEST_F(LibraryModelTest, ChoosingAFolder)
{
    open();
    const auto rodaje = stored("Rodaje", "Base");
    const auto largo = stored("Largo", "Base");
    const auto umbral = stored("Umbral", "Calidad");
    stored("Vacío");
    load();
    library->setSelectedId(rodaje.id);
    library->chooseFolder("Base");
    EXPECT_EQ(library->selectedId(), rodaje.id);
    library->chooseFolder("Calidad");
    EXPECT_EQ(library->selectedId(), umbral.id);
    library->chooseFolder("Nadie");
    EXPECT_EQ(library->selectedId(), std::nullopt);
    library->chooseFolder(std::nullopt);
    EXPECT_EQ(library->selectedId(), largo.id); // the first of the whole list
}

TEST_F(LibraryModelTest, SavingNewAndEditedWorkouts)
{
    open();
    const auto old = stored("Umbral", "Calidad", 7);
    load();
    library->setFolder("Calidad");
    library->newWorkout();
    ASSERT_NE(library->draft(), nullptr);
    EXPECT_TRUE(library->draft()->isNew());
    EXPECT_TRUE(library->draft()->editor().isDirty);
    EXPECT_EQ(library->draft()->workout().folder, "Calidad");
    EXPECT_EQ(library->draft()->workout().structure, core::WorkoutText::parse("10' 55-65% warmup"));
    const auto id = library->draft()->workout().id;
    clock->advance(5s);
    EXPECT_TRUE(save());
    EXPECT_EQ(library->draft(), nullptr);
    EXPECT_EQ(library->selectedId(), id);
    EXPECT_EQ(library->selected()->revision, 1);

    library->edit(old);
    library->draft()->setName("Umbral largo");
    clock->advance(5s);
    EXPECT_TRUE(save());
    const auto *saved = library->selected();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->revision, 8);
    EXPECT_EQ(saved->created_at, core::Instant{1000});
    EXPECT_EQ(saved->updated_at, clock->wall());
    EXPECT_EQ(saved->name, "Umbral largo");
}

TEST_F(LibraryModelTest, ASavedWorkoutOutsideTheSearchIsNotSelected)
{
    open();
    const auto a = stored("Alfa");
    load();
    library->setQuery("alfa");
    refresh();
    library->newWorkout();
    EXPECT_TRUE(save());
    EXPECT_EQ(library->selectedId(), a.id);
}

TEST_F(LibraryModelTest, RefusedSaves)
{
    open();
    load();
    library->newWorkout();
    library->draft()->setName("   ");
    EXPECT_FALSE(save());
    ASSERT_NE(library->draft(), nullptr);
    EXPECT_EQ(library->draft()->saveError(), "El entrenamiento necesita un nombre");

    library->draft()->setName("Bien");
    library->draft()->setText("xyz");
    EXPECT_FALSE(save());
    EXPECT_EQ(library->draft()->saveError()->rfind("Corrige el texto antes de guardar (", 0), 0u);
    EXPECT_EQ(library->error(), std::nullopt);

    library->draft()->setText("10' 200w");
    sql("CREATE TEMP TRIGGER full BEFORE INSERT ON library_workout BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    EXPECT_FALSE(save());
    EXPECT_EQ(library->draft()->saveError()->rfind("No se pudo guardar: ", 0), 0u);
}

TEST_F(LibraryModelTest, Deleting)
{
    open();
    const auto a = stored("Alfa");
    const auto b = stored("Beta");
    const auto c = stored("Gamma");
    load();
    library->setSelectedId(b.id);
    syncWait(library->remove(c, *model));
    EXPECT_EQ(library->selectedId(), b.id);
    syncWait(library->remove(b, *model));
    EXPECT_EQ(library->selectedId(), a.id);

    sql("CREATE TEMP TRIGGER keep BEFORE DELETE ON library_workout BEGIN SELECT RAISE(ABORT, 'solo lectura'); END");
    syncWait(library->remove(a, *model));
    ASSERT_TRUE(library->error());
    EXPECT_EQ(library->error()->rfind("No se pudo eliminar: ", 0), 0u);
    EXPECT_EQ(library->selectedId(), a.id);
}

TEST_F(LibraryModelTest, AnOpenDraftOfADeletedWorkoutStays)
{
    open();
    const auto a = stored("Alfa");
    load();
    library->edit(a);
    syncWait(library->remove(a, *model));
    ASSERT_NE(library->draft(), nullptr);
    EXPECT_TRUE(save()); // stored again
    EXPECT_EQ(library->selected()->id, a.id);
}

TEST_F(LibraryModelTest, NoPartition)
{
    make();
    library = std::make_shared<LibraryModel>(*clock);
    library->newWorkout();
    EXPECT_FALSE(save());
    EXPECT_EQ(library->draft()->saveError(), std::nullopt);
    refresh();
    EXPECT_TRUE(library->workouts().empty());
}

} // namespace
} // namespace taldo::app::test
