/*
 * Checks the texts and display rules of the library list, the detail pane, the workout editor and
 * the export sheet. Most cases pass hand-built workouts to static functions and compare the exact
 * result, so no app model or database is needed. The editor test is the exception: it ties a live
 * view to a draft and moves a manual clock to let the draft's pause run out. The export cases
 * build the file in memory and compare it with the exporter's own output.
 */
#include "app/screens/library/ExportSheet.h"
#include "app/screens/library/LibraryView.h"
#include "app/screens/library/WorkoutEditorView.h"

#include "app/models/WorkoutDraft.h"
#include "core/import/ZWOExporter.h"
#include "core/structure/LibrarySeeds.h"
#include "core/structure/WorkoutText.h"
#include "runtime/ManualClock.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

using core::LibraryWorkout;
using core::WorkoutOrigin;

TEST(LibraryView, OriginLabels)
{
    const struct {
        WorkoutOrigin origin;
        const char *label;
    } rows[] = {{WorkoutOrigin::built, "propio"}, {WorkoutOrigin::zwo, "zwo"}, {WorkoutOrigin::mrc, "mrc"},
                {WorkoutOrigin::erg, "erg"},      {WorkoutOrigin::fit, "fit"}, {WorkoutOrigin::taldo, "taldo"}};
    for (const auto &row : rows) {
        LibraryWorkout w;
        w.id = core::Uuid::random();
        w.origin = row.origin;
        EXPECT_EQ(LibraryView::originLabel(w), row.label);
        // The id outranks the origin: whichever origin the row set, a workout carrying a seed's id
        // is labelled as included.
        w.id = core::LibrarySeeds::seeds().back().id;
        EXPECT_EQ(LibraryView::originLabel(w), "incluido");
    }
}

// The key joins the id in upper case, the revision and the FTP, so an edit or a new FTP gives a
// different key. No FTP is written as 0.0, whole numbers keep one decimal, and a negative value
// yields two dashes in a row: the separator and the sign. Very large values switch to exponent
// form. Without a workout the key is empty, whatever the FTP.
TEST(LibraryView, LaunchKey)
{
    LibraryWorkout w;
    w.id = *core::Uuid::parse("0b8c4f4e-1d7a-4a8e-9f11-2c3d4e5f6a7b");
    w.revision = 7;
    EXPECT_EQ(LibraryView::launchKey(nullptr, 250), "");
    const struct {
        std::optional<double> ftp;
        const char *key;
    } rows[] = {
        {std::nullopt, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-0.0"},
        {250, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-250.0"},
        {249.6, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-249.6"},
        {0.1, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-0.1"},
        {-3, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7--3.0"},
        {1e21, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-1e+21"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(LibraryView::launchKey(&w, row.ftp), row.key);
}

TEST(LibraryView, ListColumnRules)
{
    using Line = std::optional<std::string>;
    EXPECT_EQ(LibraryView::messageLine(Line("leer"), Line("importar")), "leer");
    // An empty first message still wins; only an absent one lets the second through.
    EXPECT_EQ(LibraryView::messageLine(Line(""), Line("importar")), "");
    EXPECT_EQ(LibraryView::messageLine(std::nullopt, Line("importar")), "importar");
    EXPECT_EQ(LibraryView::messageLine(std::nullopt, std::nullopt), std::nullopt);

    EXPECT_EQ(LibraryView::emptyListText(false, true, ""), std::nullopt);
    EXPECT_EQ(LibraryView::emptyListText(true, true, ""), "No hay entrenamientos.");
    // The search text is not trimmed here: two blanks count as a search, so the answer is about
    // results and not about an empty library.
    EXPECT_EQ(LibraryView::emptyListText(true, true, "  "), "Sin resultados.");
    EXPECT_EQ(LibraryView::emptyListText(true, false, "x"), std::nullopt);

    const auto id = core::Uuid::random();
    EXPECT_TRUE(LibraryView::highlighted(id, id, false));
    // The third argument switches the highlight off even when both ids match.
    EXPECT_FALSE(LibraryView::highlighted(id, id, true));
    EXPECT_FALSE(LibraryView::highlighted(std::nullopt, id, false));

    LibraryWorkout w;
    w.origin = WorkoutOrigin::zwo;
    w.tags = {"a", "b", "c", "d", "e"};
    using design::ChipTone;
    // A list row shows the origin and only the first two tags, so c, d and e are dropped.
    EXPECT_EQ(LibraryView::rowChips(w), (std::vector<LibraryView::Chip>{
                                            {"zwo", ChipTone::neutral}, {"a", ChipTone::accent}, {"b", ChipTone::accent}}));
    w.tags.clear();
    EXPECT_EQ(LibraryView::rowChips(w).size(), 1u);

    // A row reads as it shows: name, estimate line, chips.
    EXPECT_EQ(LibraryView::spokenRow("Umbral 2x20", "1:00:00 · 85 TSS · IF 0,92",
                                     {{"propio", ChipTone::neutral}, {"umbral", ChipTone::accent}}),
              "Umbral 2x20, 1:00:00 · 85 TSS · IF 0,92, propio, umbral");
    // An empty estimate is left out altogether, so no stray comma is read between name and chips.
    EXPECT_EQ(LibraryView::spokenRow("Vacío", "", {{"propio", ChipTone::neutral}}), "Vacío, propio");
}

TEST(LibraryView, DetailPaneRules)
{
    LibraryWorkout w;
    w.folder = "Base";
    w.tags = {"x", "y", "z"};
    using design::ChipTone;
    // Unlike a list row, the detail pane adds the folder after the origin and shows every tag. The
    // origin was not set, and the default reads as "propio".
    EXPECT_EQ(LibraryView::detailChips(w),
              (std::vector<LibraryView::Chip>{{"propio", ChipTone::neutral}, {"Base", ChipTone::neutral},
                                              {"x", ChipTone::accent}, {"y", ChipTone::accent}, {"z", ChipTone::accent}}));
    w.folder.reset();
    w.tags.clear();
    EXPECT_EQ(LibraryView::detailChips(w).size(), 1u);
    EXPECT_EQ(LibraryView::ftpText(std::nullopt), "FTP faltante");
    // Rounded for display only; the launch key keeps 249.6 as it is.
    EXPECT_EQ(LibraryView::ftpText(249.6), "FTP 250 W");
    EXPECT_EQ(LibraryView::revisionLabel(7), "Revisión 7");
    EXPECT_EQ(LibraryView::deleteTitle("Umbral"), "¿Eliminar «Umbral»?");

    auto structure = core::WorkoutText::parse("10' 55-65% warmup\n3x (\n30\" 120%\n90\" 60% @95rpm\n)");
    EXPECT_EQ(LibraryView::stepsText(structure), core::WorkoutText::render(structure));
    // A line break inside a step name cannot be shown in a text that is read line by line, so the
    // result is no text at all instead of a misleading one. The first item has to be a plain step
    // for asStep() to be usable here.
    structure.items[0].asStep()->name = "dos\nlíneas";
    EXPECT_EQ(LibraryView::stepsText(structure), std::nullopt);
}

TEST(WorkoutEditorView, Texts)
{
    EXPECT_EQ(WorkoutEditorView::title(true, 0), "Nuevo entrenamiento");
    EXPECT_EQ(WorkoutEditorView::title(false, 7), "Editar · revisión 7");

    // Declared before the draft, which is handed this clock, so that it is destroyed after it.
    runtime::ManualClock clock;
    LibraryWorkout w;
    w.revision = 7;
    w.structure = core::WorkoutText::parse("10' 200w");
    auto draft = std::make_unique<WorkoutDraft>(w, w, clock);
    WorkoutEditorView view;
    // The view gets a plain pointer while the test keeps ownership, which lets the draft be
    // destroyed under the view further down.
    view.setDraft(draft.get());
    EXPECT_EQ(view.title(), "Editar · revisión 7");
    EXPECT_EQ(view.statusLine().toStdString(), WorkoutEditorView::helpLine);
    EXPECT_EQ(view.borderToken(), "line-200");
    int changes = 0;
    QObject::connect(&view, &WorkoutEditorView::textsChanged, [&] { ++changes; });
    draft->setText("xyz");
    EXPECT_FALSE(view.hasTextError()); // until the pause has passed
    // Moving the clock by 150 ms is enough for the typed text to be checked, with no real waiting.
    clock.advance(std::chrono::milliseconds(150));
    EXPECT_TRUE(view.hasTextError());
    EXPECT_EQ(view.borderToken(), "villarrica");
    EXPECT_TRUE(view.statusLine().startsWith("línea 1: "));
    // Only asks for at least one signal, so the view may announce several changes for one edit.
    EXPECT_GT(changes, 0);
    // The view still has the draft set when it goes: it must notice the destruction and show an
    // empty title, not read a dead object.
    draft.reset();
    EXPECT_EQ(view.title(), "");
}

TEST(ExportSheet, FileName)
{
    // Slashes, backslashes, colons and double quotes each become a dash, and blanks and tabs are
    // trimmed from the ends, but line breaks are not. A name with nothing left falls back to
    // "entrenamiento"; "/" does not, because it has already become "-".
    const struct {
        const char *name;
        const char *file;
    } rows[] = {
        {"Z2/Z3: mix", "Z2-Z3- mix"},
        {"   ", "entrenamiento"},
        {"", "entrenamiento"},
        {"/", "-"},
        {"a\\b\"c", "a-b-c"},
        {"\t Umbral 2x20 \t", "Umbral 2x20"},
        {"\nx\n", "\nx\n"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ExportSheet::fileName(row.name), row.file) << row.name;
}

// A ZWO file holds power in percent of FTP only: the athlete is told how
// many of the steps they wrote went out as free rides, without their target
// (a repeated step once, not once per pass). JSON keeps all.
TEST(ExportSheet, AZwoFileTellsHowManyStepsLostTheirTarget)
{
    // In the last row 300w, hr 140 and the 80% step measured in kilometres lose their target,
    // which makes 3. The free step had none to lose, and the 50% steps are kept. The wording
    // changes between singular and plural.
    const struct {
        const char *text;
        std::optional<std::string> note;
    } rows[] = {
        {"10' 55-65% warmup\n3x (\n30\" 120%\n90\" 60% @95rpm\n)", std::nullopt},
        {"3x (1' 300w / 1' 50%)", "Exportado: 1 paso salió como bloque libre, sin su objetivo: ZWO solo guarda "
                                  "potencia en % del FTP."},
        {"10' 50%\n20' 200w", "Exportado: 1 paso salió como bloque libre, sin su objetivo: ZWO solo guarda potencia en % "
                              "del FTP."},
        {"10' 50%\n3x (1' 300w / 1' 50%)\n5' hr 140\n5km 80%\n5' free",
         "Exportado: 3 pasos salieron como bloques libres, sin su objetivo: ZWO solo guarda potencia en % del FTP."},
    };
    for (const auto &row : rows) {
        LibraryWorkout w;
        w.id = core::Uuid::random();
        w.name = "W";
        w.structure = core::WorkoutText::parse(row.text);
        const auto zwo = ExportSheet::file(w, ExportSheet::Format::zwo);
        EXPECT_EQ(zwo.note, row.note) << row.text;
        // The note travels beside the file: the bytes are exactly what the exporter renders, with
        // or without lost targets.
        EXPECT_EQ(std::string(zwo.bytes.begin(), zwo.bytes.end()), core::ZWOExporter::render(w, "TALDO Zidezed"));
        EXPECT_EQ(ExportSheet::file(w, ExportSheet::Format::json).note, std::nullopt) << row.text;
    }
}

} // namespace
} // namespace taldo::app
