// The rules of the window's own file panel: the name a typed name saves
// under, the filter's globs, the texts of its list and question, and what
// its confirming button does.

#include "app/support/FilePanelState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

// The format's extension is added unless the name already ends in one of
// the filter's, in any letter case, once: dots that end the name are none;
// with no filter the name stays as typed.
TEST(FilePanelRules, ATypedNameGetsTheFormatsExtensionWhenItHasNone)
{
    const QStringList zwo{"zwo"};
    const QStringList workouts{"zwo", "mrc", "erg", "fit", "json"};
    const struct {
        QString typed;
        QStringList extensions;
        QString name;
    } rows[] = {
        {"prueba5", zwo, "prueba5.zwo"},
        {"prueba5.zwo", zwo, "prueba5.zwo"},
        {"PRUEBA.ZWO", zwo, "PRUEBA.ZWO"},
        {"  prueba  ", zwo, "prueba.zwo"},
        {"notas.txt", zwo, "notas.txt.zwo"},
        {"prueba.", zwo, "prueba.zwo"},
        {"prueba.zwo.", zwo, "prueba.zwo"},
        {"prueba...", zwo, "prueba.zwo"},
        {"PRUEBA.ZWO. ", zwo, "PRUEBA.ZWO"},
        {"notas.txt.", zwo, "notas.txt.zwo"},
        {"otra/prueba.zwo.", zwo, "otra/prueba.zwo"},
        {".zwo", zwo, ".zwo.zwo"},
        {".zwo.", zwo, ".zwo.zwo"},
        {"serie.Fit", workouts, "serie.Fit"},
        {"mi-salida", {"fit"}, "mi-salida.fit"},
        {"carpeta.v2/x", zwo, "carpeta.v2/x.zwo"},
        {"TALDO-Zidezed-log-x", {}, "TALDO-Zidezed-log-x"},
        {"", zwo, ""},
        {"   ", zwo, ""},
        {".", zwo, ""},
        {"..", {}, ""},
        {"...", zwo, ""},
        {"otra/...", zwo, ""},
        {"otra/", zwo, ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FilePanelState::completedName(row.typed, row.extensions), row.name) << row.typed.toStdString();

    // In the folder shown, or where a typed path leads from it.
    EXPECT_EQ(FilePanelState::target("/home/ana/Documentos", "prueba5", zwo), "/home/ana/Documentos/prueba5.zwo");
    EXPECT_EQ(FilePanelState::target("/home/ana/Documentos", "../x", zwo), "/home/ana/x.zwo");
    EXPECT_EQ(FilePanelState::target("/home/ana/Documentos", "/tmp/x.ZWO", zwo), "/tmp/x.ZWO");
    EXPECT_EQ(FilePanelState::target("/home/ana/Documentos", "~/x", zwo), QDir::homePath() + "/x.zwo");
    EXPECT_EQ(FilePanelState::target("/home/ana/Documentos", "", zwo), "");
    EXPECT_EQ(FilePanelState::target("/home/ana/Documentos", "prueba.zwo.", zwo), "/home/ana/Documentos/prueba.zwo");
}

TEST(FilePanelRules, TextsOfTheListTheFilterAndTheQuestion)
{
    EXPECT_EQ(FilePanelState::nameFilters({"zwo", "fit"}), (QStringList{"*.[zZ][wW][oO]", "*.[fF][iI][tT]"}));
    EXPECT_TRUE(FilePanelState::nameFilters({}).isEmpty());
    EXPECT_EQ(FilePanelState::replaceQuestion("vieja.zwo"), "¿Reemplazar «vieja.zwo»?");
    EXPECT_EQ(FilePanelState::missingFolder(" nada "), "No existe la carpeta «nada».");

    const std::pair<qint64, const char *> sizes[] = {
        {0, "0 B"},          {999, "999 B"},         {1000, "1,0 kB"},     {1536, "1,5 kB"},
        {999'949, "999,9 kB"}, {999'950, "1,0 MB"}, {12'345'678, "12,3 MB"}, {3'000'000'000, "3,0 GB"},
    };
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(FilePanelState::sizeText(bytes), text) << bytes;
    const QDateTime at(QDate(2025, 3, 7), QTime(9, 5), QTimeZone::systemTimeZone());
    EXPECT_EQ(FilePanelState::dateText(at), "07/03/2025 09:05");
    EXPECT_EQ(FilePanelState::dateText({}), "");
}

// What the confirming button does with what the panel holds.
TEST(FilePanelState, TheButtonChoosesAsksOrOpens)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + "/salidas.zwo"));
    {
        QFile old(root + "/vieja.zwo");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    FilePanelState panel;
    QSignalSpy chosen(&panel, &FilePanelState::chosen);
    panel.start(true, "Exportar entrenamiento", "Exportar", "ZWO (.zwo)", {"zwo"}, QUrl::fromLocalFile(root),
                "Tempo.zwo");
    EXPECT_EQ(panel.filterText(), "ZWO (.zwo)");
    EXPECT_EQ(panel.name(), "Tempo.zwo");
    EXPECT_TRUE(panel.canAccept());

    // A folder named like a file opens, and its name leaves the field.
    panel.setName("salidas");
    panel.accept();
    EXPECT_EQ(panel.folderPath(), root + "/salidas.zwo");
    EXPECT_EQ(panel.name(), "");
    EXPECT_FALSE(panel.canAccept());
    panel.goUp();
    EXPECT_EQ(panel.folderPath(), root);

    // A name that is a folder opens it, bare or with its slash, before
    // any extension makes it a file's: nothing is written beside it. One
    // that is no folder, with a slash, names nothing.
    ASSERT_TRUE(QDir().mkpath(root + "/otra"));
    for (const QString &typed : QStringList{"otra", "otra/", " otra/ ", root + "/otra/"}) {
        panel.setName(typed);
        EXPECT_TRUE(panel.canAccept()) << typed.toStdString();
        panel.accept();
        EXPECT_EQ(panel.folderPath(), root + "/otra") << typed.toStdString();
        EXPECT_EQ(panel.name(), "");
        panel.goUp();
    }
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_FALSE(QFileInfo::exists(root + "/otra.zwo"));
    panel.setName("nada/");
    EXPECT_FALSE(panel.canAccept());
    panel.accept();
    EXPECT_EQ(panel.folderPath(), root);
    EXPECT_EQ(chosen.size(), 0);

    // Dots that end the name add no second extension.
    panel.setName("nueva.zwo.");
    panel.accept();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toUrl(), QUrl::fromLocalFile(root + "/nueva.zwo"));
    chosen.clear();

    // A folder picked in the list never names the file; a file does.
    panel.setName("prueba");
    panel.highlight("salidas.zwo", true);
    EXPECT_EQ(panel.name(), "prueba");
    panel.highlight("vieja.zwo", false);
    EXPECT_EQ(panel.name(), "vieja.zwo");
    panel.accept();
    EXPECT_EQ(panel.question(), "¿Reemplazar «vieja.zwo»?");
    EXPECT_EQ(chosen.size(), 0);
    panel.accept();
    EXPECT_EQ(chosen.size(), 0) << "the question is open";
    panel.keep();
    EXPECT_EQ(panel.question(), "");
    panel.accept();
    panel.replace();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toUrl(), QUrl::fromLocalFile(root + "/vieja.zwo"));

    // Opening: a folder chosen opens; a file is the answer.
    panel.start(false, "Importar entrenamiento", "Importar", "Entrenamientos", {"zwo"}, QUrl::fromLocalFile(root),
                "");
    EXPECT_FALSE(panel.canAccept());
    panel.highlight("salidas.zwo", true);
    EXPECT_TRUE(panel.canAccept());
    panel.accept();
    EXPECT_EQ(panel.folderPath(), root + "/salidas.zwo");
    EXPECT_EQ(panel.selected(), "");
    panel.goUp();
    panel.activate("vieja.zwo", false);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1][0].toUrl(), QUrl::fromLocalFile(root + "/vieja.zwo"));

    // A folder that is not there starts the panel at home.
    panel.start(false, "Importar entrenamiento", "Importar", "", {}, QUrl::fromLocalFile(root + "/nada"), "");
    EXPECT_EQ(panel.folderPath(), QDir::homePath());
    EXPECT_EQ(panel.filterText(), "");
}

} // namespace
} // namespace taldo::app::test
