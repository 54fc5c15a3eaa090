/*
 * Drives the library screen as a user would, over a real model and store, with a chooser that
 * answers file dialogs from a queue. An action that would drop unsaved edits is held until the
 * user goes back, discards or saves. Other tests follow the launch check, import and export with
 * real files, deletion, search and the schedule sheet. Much of this ends later on the event loop,
 * so the tests act, settle until a visible change, and then look.
 */
#include "support/TestPaths.h"
#include "ScreenFixture.h"

#include "app/screens/library/ScheduleSheet.h"
#include "core/structure/LibrarySeeds.h"

#include <QFile>
#include <QProcess>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace taldo::app::test {
namespace {

using Kind = LibraryView::PendingAction::Kind;
namespace fs = std::filesystem;

fs::path fixture(const std::string &name) { return fs::path(taldo::test::fixturePath(name)); }

class LibraryScreen : public ScreenFixture {
protected:
    // Leaves a draft with unsaved changes. The assertion inside ends this helper alone, not the
    // test that calls it.
    void edited()
    {
        screen->edit();
        ASSERT_NE(library().draft(), nullptr);
        library().draft()->setName("Cambiado");
    }
    fs::path folder() const { return fs::path(dir.path().toStdString()); }
    // Queues the file as the chooser's answer and waits for a result. Any open draft must be
    // closed first, or the wait is over at once. A failure that repeats the notice already shown
    // cannot be seen as a change either.
    void importFrom(const fs::path &path)
    {
        chooser->answers.push_back(path);
        const auto before = screen->notice();
        screen->importWorkout();
        settleUntil([&] { return screen->notice() != before || library().draft(); });
    }
};

TEST_F(LibraryScreen, TheGuardHoldsBackWhatWouldDropEdits)
{
    open();
    const auto &seeds = library().workouts();
    ASSERT_GE(seeds.size(), 3u);
    const auto first = seeds[0].id;
    const auto second = seeds[1].id;
    const auto third = seeds[2].id;

    // A clean draft goes at once.
    screen->edit();
    // Nothing was changed, so there is nothing to ask about.
    screen->select(QString::fromStdString(second.toString()));
    EXPECT_EQ(library().draft(), nullptr);
    EXPECT_EQ(library().selectedId(), second);

    // A dirty one holds the action; a second action replaces it.
    edited();
    auto *draft = library().draft();
    screen->select(QString::fromStdString(first.toString()));
    screen->select(QString::fromStdString(third.toString()));
    // Held actions do not queue up: the third workout has taken the place of the first.
    EXPECT_EQ(screen->pending(), (LibraryView::PendingAction{Kind::select, third}));
    // The very same draft object, so the edits were neither lost nor loaded again.
    EXPECT_EQ(library().draft(), draft);
    EXPECT_EQ(library().selectedId(), second);

    // Going back forgets the held action and keeps the edits. Discarding, further down, does the
    // opposite: the edits go and the action is carried out.
    screen->goBack();
    EXPECT_FALSE(screen->pending());
    EXPECT_EQ(library().draft(), draft);

    screen->select(QString::fromStdString(first.toString()));
    screen->discard();
    EXPECT_EQ(library().draft(), nullptr);
    EXPECT_EQ(library().selectedId(), first);
}

TEST_F(LibraryScreen, SavingFromTheCard)
{
    open();
    const auto second = library().workouts()[1].id;
    edited();
    // A blank name makes the save fail, which has to keep the user on the draft instead of
    // carrying on to the other workout.
    library().draft()->setName("  ");
    screen->select(QString::fromStdString(second.toString()));
    screen->saveAndContinue();
    settleUntil([&] { return !screen->pending(); });
    EXPECT_FALSE(screen->pending()); // the card closes, the action is dropped
    ASSERT_NE(library().draft(), nullptr);
    EXPECT_EQ(library().draft()->saveError(), "El entrenamiento necesita un nombre");

    library().draft()->setName("Cambiado");
    // Copied now, because the draft is gone once the save succeeds.
    const auto editedId = library().draft()->workout().id;
    screen->select(QString::fromStdString(second.toString()));
    screen->saveAndContinue();
    settleUntil([&] { return !screen->pending(); });
    EXPECT_EQ(library().draft(), nullptr);
    // The save would select the workout it stored, but the held selection is carried out after it
    // and wins.
    EXPECT_EQ(library().selectedId(), second);
    const auto all = runtime::syncWait(model->library()->all());
    const auto saved = std::find_if(all.begin(), all.end(), [&](const auto &w) { return w.id == editedId; });
    ASSERT_NE(saved, all.end());
    EXPECT_EQ(saved->name, "Cambiado");
    // The seed was at revision 1, so the first edit makes it 2.
    EXPECT_EQ(saved->revision, 2);
}

TEST_F(LibraryScreen, CancellingAndNew)
{
    open();
    screen->newWorkout();
    ASSERT_NE(library().draft(), nullptr);
    EXPECT_TRUE(library().draft()->isNew());
    screen->cancelEditing(); // a new draft is dirty from the start
    EXPECT_EQ(screen->pending(), (LibraryView::PendingAction{Kind::cancel, std::nullopt}));
    screen->discard();
    EXPECT_EQ(library().draft(), nullptr);

    screen->edit();
    // An untouched draft of an existing workout closes without asking.
    screen->cancelEditing();
    EXPECT_EQ(library().draft(), nullptr);
    EXPECT_FALSE(screen->pending());
}

TEST_F(LibraryScreen, TheLaunchCheckFollowsTheSelection)
{
    open();
    ASSERT_TRUE(screen->launch());
    // The selected seed needs an FTP and a guest has none.
    EXPECT_EQ(screen->launch()->text(), "Falta tu FTP: inicia sesión y sincroniza");
    EXPECT_FALSE(screen->canTrain());
    EXPECT_EQ(screen->launchKey().substr(screen->launchKey().size() - 6), "-1-0.0");

    // Unlike the seed above, this one can be launched without an FTP.
    const auto watts = stored("Vatios");
    runtime::syncWait(library().refresh(*model));
    // The old check goes at once; the new one may already be done when select
    // returns (its reads can finish on the spot), so what was announced first counts.
    std::vector<bool> announced;
    const auto watch = QObject::connect(screen.get(), &LibraryView::launchChanged, screen.get(),
                                        [&] { announced.push_back(screen->launch().has_value()); });
    screen->select(QString::fromStdString(watts.id.toString()));
    settleUntil([&] { return screen->launch().has_value(); });
    // The handler writes to a local list, and the screen outlives this test body, so it may not
    // stay connected.
    QObject::disconnect(watch);
    ASSERT_FALSE(announced.empty());
    // The first announcement must come with no check, or the old result would be shown for the new
    // workout for a while.
    EXPECT_FALSE(announced.front());
    ASSERT_TRUE(screen->canTrain());
    screen->train();
    ASSERT_TRUE(model->pendingLaunch());
    EXPECT_EQ(model->pendingLaunch()->workoutId, watts.id);
    EXPECT_EQ(model->pendingLaunch()->revision, 1);
    EXPECT_EQ(model->pendingLaunch()->plannedId, std::nullopt);
    EXPECT_FALSE(model->pendingLaunch()->isMetabolicVisit);
    EXPECT_EQ(model->route(), Route::workout);
}

TEST_F(LibraryScreen, ImportsAFileIntoANewDraft)
{
    open();
    // One row per file format, with the structure given as text. The capitals in the first file's
    // extension must not matter.
    struct Row {
        const char *file;
        std::string name;
        std::string description;
        core::WorkoutOrigin origin;
        std::string text;
    };
    const Row rows[] = {
        {"workouts/umbral.ZWO", "Umbral 2x20", "Dos bloques de veinte minutos al umbral.", core::WorkoutOrigin::zwo,
         "10' rampa 50-75% warmup\n2x (\n  20' 95%\n  5' 55% rest\n)\n5' rampa 60-40% cooldown"},
        {"workouts/rampa.erg", "rampa", "Rampa en vatios", core::WorkoutOrigin::erg,
         "10' rampa 100-250w warmup\n5' 150w cooldown"},
        // A bare structure carries no name: the file's own name stands in.
        {"workouts/bare.json", "bare", "", core::WorkoutOrigin::taldo,
         "10' 55-65% warmup\n3x (\n  1' 105-110%\n  2' 50-55% rest\n)"},
        {"fit/workout-full.fit", "Umbral ½ 4×1′", "", core::WorkoutOrigin::fit,
         "5' 95-105% warmup -- Calentar // Suave\n4x (\n  1' 200-250w\n  1' hr 140-150 rest\n)\n"
         "1500m @1-95rpm\nopen free"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        // Without this, importFrom would take the previous row's draft for the new result.
        library().closeDraft();
        importFrom(fixture(row.file));
        ASSERT_NE(library().draft(), nullptr);
        const auto &workout = library().draft()->workout();
        EXPECT_TRUE(library().draft()->isNew());
        EXPECT_EQ(workout.name, row.name);
        EXPECT_EQ(workout.description, row.description);
        EXPECT_EQ(workout.origin, row.origin);
        // Rendering to text checks durations, targets, step kinds and notes in one comparison.
        EXPECT_EQ(core::WorkoutText::render(workout.structure), row.text);
        EXPECT_FALSE(screen->notice());
    }
    EXPECT_EQ(chooser->opened.back().title, "Importar entrenamiento");
    EXPECT_EQ(chooser->opened.back().filter.extensions,
              (std::vector<std::string>{"zwo", "mrc", "erg", "fit", "json"}));
}

TEST_F(LibraryScreen, ImportFailures)
{
    open();
    // Gives the notice after a failed import, or an empty text if there is none. The failures
    // below differ in their texts, which importFrom relies on to notice each one.
    const auto failed = [&](const fs::path &path) {
        library().closeDraft();
        importFrom(path);
        return screen->notice().value_or("");
    };
    EXPECT_EQ(failed(fixture("workouts/other.json")),
              "No se pudo importar «other.json»: el archivo JSON no es un entrenamiento exportado ni una estructura de "
              "TALDO");
    EXPECT_EQ(failed(fixture("workouts/notes.txt")).rfind("No se pudo importar «notes.txt»: formato no compatible: .txt", 0),
              0u);
    EXPECT_EQ(failed(folder() / "nada.zwo").rfind("No se pudo leer el archivo: ", 0), 0u);

    // A pipe nobody writes to and a file past 16 MiB: refused, the main thread free meanwhile.
    const auto pipe = folder() / "tubo.zwo";
    // Opening a pipe for reading normally waits until somebody writes, so an importer that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(failed(pipe), "No se pudo leer el archivo: no es un archivo normal");
    const auto big = folder() / "grande.zwo";
    {
        QFile file(QString::fromStdString(big.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing contents: 17 MiB is 17825792 bytes, above the limit of
        // 16777216. The block closes the file before it is imported.
        file.resize(17 * 1024 * 1024);
    }
    EXPECT_EQ(failed(big), "No se pudo leer el archivo: el archivo pasa de 16 MiB");
    EXPECT_EQ(library().draft(), nullptr);

    // A cancelled import leaves the notice; a good one clears it.
    screen->importWorkout();
    settle();
    EXPECT_TRUE(screen->notice());
    importFrom(fixture("workouts/series.mrc"));
    EXPECT_FALSE(screen->notice());
    EXPECT_EQ(library().draft()->workout().origin, core::WorkoutOrigin::mrc);
}

TEST_F(LibraryScreen, AnImportFailureShowsOnceTheLibraryReadsAgain)
{
    open();
    // The unfinished JSON in this row makes the next read of the library fail.
    model->db()->writer()->write([](SQLite::Database &db) {
        db.exec("INSERT INTO library_workout (id, name, folder, updatedAt, workout) VALUES (x'00', 'roto', NULL, 0, '{')");
    });
    runtime::syncWait(library().refresh(*model));
    EXPECT_TRUE(screen->messageLineText().startsWith("No se pudo leer la biblioteca: "));
    model->db()->writer()->write([](SQLite::Database &db) { db.exec("DELETE FROM library_workout WHERE name = 'roto'"); });
    runtime::syncWait(library().refresh(*model));
    importFrom(fixture("workouts/other.json"));
    // The message line is shared between library errors and import notices, so an error left over
    // from the failed read would show up here.
    EXPECT_TRUE(screen->messageLineText().startsWith("No se pudo importar «other.json»"));
}

TEST_F(LibraryScreen, ExportsAsZwoAndJson)
{
    open();
    QFile exported(taldo::test::qFixturePath("workouts/exported.json"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    importFrom(fixture("workouts/exported.json"));
    ASSERT_NE(library().draft(), nullptr);
    runtime::syncWait(library().save(*model));
    // A copy, since the refreshes below rebuild the list it comes from.
    const auto original = *library().selected();

    chooser->answers.push_back(folder() / "tempo.zwo");
    // 0 asks for ZWO and 1, further down, for JSON.
    screen->exportAs(0);
    settleUntil([&] { return fs::exists(folder() / "tempo.zwo"); });
    EXPECT_EQ(chooser->saved.back().proposedName, "Tempo 3x15.zwo");
    EXPECT_EQ(chooser->saved.back().title, "Exportar entrenamiento");
    // Needs xmllint on the machine. It exits with 0 if the file is well-formed XML.
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", QString::fromStdString((folder() / "tempo.zwo").string())}), 0);
    library().closeDraft();
    importFrom(folder() / "tempo.zwo");
    ASSERT_NE(library().draft(), nullptr);
    // Only the name is compared for ZWO; the JSON round trip below must also keep folder, tags and
    // structure.
    EXPECT_EQ(library().draft()->workout().name, original.name);

    library().closeDraft();
    // The search for the original starts from a fresh list, with no draft in the way of the
    // selection.
    runtime::syncWait(library().refresh(*model));
    library().setSelectedId(original.id);
    chooser->answers.push_back(folder() / "tempo.json");
    screen->exportAs(1);
    settleUntil([&] { return fs::exists(folder() / "tempo.json"); });
    importFrom(folder() / "tempo.json");
    ASSERT_NE(library().draft(), nullptr);
    const auto &again = library().draft()->workout();
    // An import is a new workout even if the file came from this library, so it gets its own id
    // and counts as not yet saved.
    EXPECT_NE(again.id, original.id);
    EXPECT_EQ(again.revision, 0);
    EXPECT_EQ(again.name, original.name);
    EXPECT_EQ(again.folder, original.folder);
    EXPECT_EQ(again.tags, original.tags);
    EXPECT_EQ(again.structure, original.structure);
    EXPECT_FALSE(screen->notice());
}

TEST_F(LibraryScreen, AFailedExportLeavesNoFile)
{
    open();
    // A folder that cannot take the file: read-only, or (for root, whom
    // permissions do not stop) one that is not there.
    const auto locked = folder() / "solo-lectura";
    fs::create_directories(locked);
    // The folder can be listed and entered, but no file can be created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto target = ::geteuid() == 0 ? folder() / "no-existe" / "x.zwo" : locked / "x.zwo";
    chooser->answers.push_back(target);
    screen->exportAs(0);
    settleUntil([&] { return screen->notice().has_value(); });
    EXPECT_EQ(screen->notice()->rfind("No se pudo exportar: ", 0), 0u);
    EXPECT_EQ(screen->messageToneValue(), static_cast<int>(design::ChipTone::bad)) << "a failure is an alert";
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_FALSE(fs::exists(target));
    // Writable again, so that the next failure comes from the target being a folder and not from
    // permissions, and so that the temporary folder can be cleaned up.
    fs::permissions(locked, fs::perms::owner_all);

    // A place that is a folder is no file to write: it says so, and the
    // folder is left as it was.
    screen->exportAs(1);
    settleUntil([&] { return !screen->notice(); });
    chooser->answers.push_back(locked);
    screen->exportAs(0);
    settleUntil([&] { return screen->notice().has_value(); });
    EXPECT_EQ(screen->notice()->rfind("No se pudo exportar: ", 0), 0u) << *screen->notice();
    EXPECT_TRUE(fs::is_directory(locked));
    EXPECT_TRUE(fs::is_empty(locked));

    // A cancelled export clears the notice.
    screen->exportAs(1);
    settleUntil([&] { return !screen->notice(); });
    EXPECT_EQ(chooser->saved.back().proposedName.substr(chooser->saved.back().proposedName.size() - 5), ".json");
}

// A ZWO export that wrote the file but left targets out says so in the
// neutral tone of a notice; the model's own error still reads as an alert.
TEST_F(LibraryScreen, AnExportThatLeftTargetsOutIsANoticeNotAFailure)
{
    open();
    const auto workout = stored("Vatios");
    runtime::syncWait(library().refresh(*model));
    library().setSelectedId(workout.id);
    chooser->answers.push_back(folder() / "vatios.zwo");
    screen->exportAs(0);
    settleUntil([&] { return screen->notice().has_value(); });
    EXPECT_TRUE(fs::exists(folder() / "vatios.zwo"));
    // The note is built for a count of one target left out.
    EXPECT_EQ(screen->notice(), ExportSheet::lostTargetsNote(1));
    EXPECT_EQ(screen->messageToneValue(), static_cast<int>(design::ChipTone::neutral));

    // The model's error decides the tone whenever there is one; without it the notice keeps its
    // own.
    EXPECT_EQ(LibraryView::messageTone(std::string("No se pudo leer la biblioteca: x"), design::ChipTone::neutral),
              design::ChipTone::bad);
    EXPECT_EQ(LibraryView::messageTone(std::nullopt, design::ChipTone::neutral), design::ChipTone::neutral);
}

TEST_F(LibraryScreen, DeletingAsksFirst)
{
    open();
    // A copy, because the deletion removes the workout from the list.
    const auto selected = *library().selected();
    screen->requestDelete();
    EXPECT_TRUE(screen->isDeleting());
    EXPECT_EQ(screen->deleteTitleText().toStdString(), "¿Eliminar «" + selected.name + "»?");
    screen->dismissDelete();
    EXPECT_FALSE(screen->isDeleting());
    screen->requestDelete();
    screen->confirmDelete();
    EXPECT_FALSE(screen->isDeleting()); // at once; the deletion goes on
    // Waits for the shorter list and for a selection as well, as the test goes on to look at both.
    settleUntil([&] { return library().workouts().size() < core::LibrarySeeds::seeds().size() && library().selectedId(); });
    EXPECT_EQ(library().workouts().size(), core::LibrarySeeds::seeds().size() - 1);
    ASSERT_TRUE(library().selectedId());
    EXPECT_NE(library().selectedId(), selected.id);
}

TEST_F(LibraryScreen, SearchingRefreshes)
{
    open();
    // Setting the query is enough here: the screen starts the refresh itself, with no call from
    // the test.
    library().setQuery("zzz");
    settleUntil([&] { return library().workouts().empty(); });
    EXPECT_TRUE(library().workouts().empty());
    EXPECT_EQ(screen->emptyText(), "Sin resultados.");
    library().setQuery("");
    settleUntil([&] { return !library().workouts().empty(); });
    EXPECT_EQ(library().workouts().size(), core::LibrarySeeds::seeds().size());
    EXPECT_EQ(screen->emptyText(), "");
    const auto rows = screen->folderRows();
    // The row for all folders and the one folder of the seeds.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["title"], "Todas");
    EXPECT_TRUE(rows[0].toMap()["chosen"].toBool());
    screen->chooseFolder(QStringLiteral("TALDO"));
    EXPECT_TRUE(screen->folderRows()[1].toMap()["chosen"].toBool());
}

TEST_F(LibraryScreen, TheScheduleSheet)
{
    open();
    screen->requestSchedule();
    auto *sheet = screen->scheduleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->minimumDay(), "2024-01-01");
    EXPECT_EQ(sheet->day(), "2024-01-02");
    // A day before the minimum is ignored and the previous day stays; the minimum itself is
    // allowed.
    sheet->setDay("2023-12-31");
    EXPECT_EQ(sheet->day(), "2024-01-02");
    sheet->setDay("2024-01-01");
    EXPECT_EQ(sheet->day(), "2024-01-01");
    EXPECT_TRUE(sheet->signedOut()); // a guest
    EXPECT_FALSE(sheet->canSchedule());
    sheet->close();
    // The sheet is let go on the event loop, not inside close().
    settle();
    EXPECT_EQ(screen->scheduleSheet(), nullptr);
}

TEST_F(LibraryScreen, ScheduleOutcomeShowsInTheSheet)
{
    // The session has to be there before the screen opens, or the sheet would treat the user as a
    // guest.
    signedInBefore();
    open(false);
    screen->requestSchedule();
    auto *sheet = screen->scheduleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->canSchedule());
    EXPECT_EQ(sheet->day(), "2024-01-02");
    sheet->schedule();
    // The sheet stays busy until the item is in the outbox or refused, so error and queued state
    // mean nothing before that.
    settleUntil([&] { return !sheet->busy(); });
    EXPECT_EQ(sheet->error(), std::nullopt);
    EXPECT_TRUE(sheet->hasQueued());
    // Leads on to the sync screen and closes the sheet, so `sheet` should not be used after the
    // events have settled.
    sheet->showSync();
    settle();
    EXPECT_EQ(screen->scheduleSheet(), nullptr);
    EXPECT_EQ(model->route(), Route::sync);
}

} // namespace
} // namespace taldo::app::test
