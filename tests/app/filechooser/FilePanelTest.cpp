// The application's file panels on a desktop without the file-chooser
// portal, or with one that never takes a request: the window's own panel
// opens, the athlete picks, types or cancels in it, and the answer reaches
// the library's import and export, the results' FIT export and the log
// export.

#include "FakePortal.h"
#include "FilePanelDriver.h"

#include "app/library/ScreenFixture.h"
#include "app/screens/library/ExportSheet.h"
#include "app/screens/sync/DiagnosticsScreen.h"
#include "app/support/DialogFileChooser.h"
#include "app/support/PortalFileChooser.h"
#include "app/support/QmlImports.h"
#include "runtime/Tasks.h"
#include "store/RideRecord.h"
#include "support/PrivateBus.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QPointer>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace taldo::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The application's panels over a session bus of the test's own, where no
// portal runs unless the test serves one, with the athlete's home in the
// test's folder.
template <class Base>
class DesktopPanels : public Base {
protected:
    DesktopPanels()
    {
        QDir().mkpath(documents());
        qputenv("HOME", QFile::encodeName(home()));
        this->sessionBus = bus.connect(QStringLiteral("app"));
        AppEnvironment panels;
        panels.sessionBus = this->sessionBus;
        panels.clock = this->clock;
        panels.useDesktopPanels();
        dialogs = DialogFileChooser::create(nullptr, nullptr);
        this->chooseFile = panels.chooseFile;
        this->openFile = panels.openFile;
    }
    ~DesktopPanels() override
    {
        window.reset();
        // A test that failed with the dialog open leaves its request
        // unanswered, and the screen waits for it.
        if (dialogs)
            dialogs->cancelled();
        if (oldHome.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", oldHome);
    }

    QString home() const { return this->dir.path() + "/home"; }
    QString documents() const { return home() + "/Documents"; }
    fs::path inDocuments(const QString &name) const { return fs::path((documents() + "/" + name).toStdString()); }

    // Runs the event loop and what virtual time has made due until `done`
    // holds; a minute only keeps a broken test from hanging.
    bool until(const std::function<bool()> &done)
    {
        return FilePanelDriver::until([&] {
            this->clock->advance(0s);
            return done();
        });
    }

    // The window, with its file panel.
    FilePanelDriver &shown(const std::optional<QStringList> &imports = std::nullopt) { return window.emplace(imports); }

    // Waits for the dialog to open, or for the failure that keeps it shut.
    bool opens(const std::function<std::optional<std::string>()> &failure)
    {
        until([&] { return window->isOpen() || failure(); });
        EXPECT_EQ(failure(), std::nullopt);
        return window->isOpen();
    }

    const QByteArray oldHome = qgetenv("HOME");
    taldo::test::PrivateBus bus;
    std::optional<FilePanelDriver> window;
    QPointer<DialogFileChooser> dialogs;
};

class LibraryPanels : public DesktopPanels<ScreenFixture> {
protected:
    // The library open on a workout of the athlete's, "Tempo 3x15", selected.
    void openOnTempo()
    {
        open();
        const auto workout = stored("Tempo 3x15");
        runtime::syncWait(library().refresh(*model));
        library().setSelectedId(workout.id);
        ASSERT_NE(library().selected(), nullptr);
    }

    // The library's import on a machine whose QML modules are the system's,
    // but for the folder list the panel needs.
    void importWithoutFolderList()
    {
        open();
        const QString system = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        const QString imports = dir.path() + "/imports";
        const auto mirror = [](const QString &from, const QString &to, const QString &left) {
            QDir().mkpath(to);
            for (const QString &entry : QDir(from).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (entry != left) {
                    ASSERT_TRUE(QFile::link(from + "/" + entry, to + "/" + entry));
                }
            }
        };
        mirror(system, imports, "Qt");
        mirror(system + "/Qt", imports + "/Qt", "labs");
        mirror(system + "/Qt/labs", imports + "/Qt/labs", "folderlistmodel");
        QQmlEngine engine;
        QmlImports::addTo(engine);
        QStringList paths = engine.importPathList();
        ASSERT_TRUE(paths.removeAll(system) == 1);
        paths.append(imports);
        FilePanelDriver &panel = shown(paths);
        screen->importWorkout();
        ASSERT_TRUE(until([&] { return screen->notice().has_value(); }));
        EXPECT_EQ(*screen->notice(), DialogFileChooser::notShown);
        EXPECT_FALSE(panel.isOpen());
    }
};

// Workout files are listed whatever the letter case of their extension, as
// the importer reads them; other files are not. The panel speaks Spanish and
// shows its filter in words.
TEST_F(LibraryPanels, ImportPicksTheFileInTheWindowsOwnDialog)
{
    open();
    ASSERT_TRUE(QFile::copy(taldo::test::qFixturePath("workouts/umbral.ZWO"), documents() + "/TEMPO.ZWO"));
    ASSERT_TRUE(QFile::copy(taldo::test::qFixturePath("workouts/rampa.erg"), documents() + "/Ride.Fit"));
    ASSERT_TRUE(QFile::copy(taldo::test::qFixturePath("workouts/notes.txt"), documents() + "/notas.txt"));
    FilePanelDriver &panel = shown();
    screen->importWorkout();
    ASSERT_TRUE(opens([&] { return screen->notice(); }));
    EXPECT_EQ(panel.title(), "Importar entrenamiento");
    EXPECT_EQ(panel.folder(), QUrl::fromLocalFile(documents()));
    const QStringList workouts{"Ride.Fit", "TEMPO.ZWO"};
    EXPECT_EQ(panel.listed(workouts), workouts);
    EXPECT_NE(panel.showing("Archivos .zwo, .mrc, .erg, .fit o .json"), nullptr);
    EXPECT_NE(panel.button("Cancelar"), nullptr);
    panel.choose("TEMPO.ZWO");
    panel.press("Importar");
    ASSERT_TRUE(until([&] { return library().draft() != nullptr || screen->notice(); }));
    EXPECT_FALSE(screen->notice());
    ASSERT_NE(library().draft(), nullptr);
    EXPECT_EQ(library().draft()->workout().name, "Umbral 2x20");
    EXPECT_TRUE(library().draft()->isNew());
    EXPECT_FALSE(panel.isOpen());
}

// The save panel lists the folder's files of its kind, in any letter case,
// beside the name it proposes.
TEST_F(LibraryPanels, ExportWritesWhereThePanelSavesAndACancelWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(openOnTempo());
    for (const QString name : {"Vieja.zwo", "UMBRAL.ZWO", "otra.json"}) {
        QFile file(documents() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    FilePanelDriver &panel = shown();

    screen->exportAs(0);
    ASSERT_TRUE(opens([&] { return screen->notice(); }));
    EXPECT_EQ(panel.title(), "Exportar entrenamiento");
    const QStringList zwo{"UMBRAL.ZWO", "Vieja.zwo"};
    EXPECT_EQ(panel.listed(zwo), zwo);
    EXPECT_NE(panel.showing("Nombre del archivo"), nullptr);
    EXPECT_NE(panel.showing("ZWO (.zwo)"), nullptr);
    ASSERT_NE(panel.item("filePanelName"), nullptr);
    EXPECT_EQ(panel.item("filePanelName")->property("text").toString(), "Tempo 3x15.zwo");
    panel.press("Exportar");
    ASSERT_TRUE(until([&] { return fs::exists(inDocuments("Tempo 3x15.zwo")); }));
    // Its one step in watts went out as a free ride.
    ASSERT_TRUE(until([&] { return screen->notice().has_value(); }));
    EXPECT_EQ(*screen->notice(), *ExportSheet::lostTargetsNote(1));

    const auto told = screen->notice();
    screen->exportAs(1);
    ASSERT_TRUE(opens([&] { return screen->notice() != told ? screen->notice() : std::nullopt; }));
    EXPECT_EQ(panel.listed({"otra.json"}), QStringList{"otra.json"});
    panel.press("Cancelar");
    ASSERT_TRUE(until([&] { return !panel.isOpen() && *screen->runningOperations() == 0; }));
    EXPECT_FALSE(fs::exists(inDocuments("Tempo 3x15.json")));
    EXPECT_FALSE(screen->notice());
}

// A Return held down in the name field asks about the file there, and its
// repeats, marked as repeats or not (as X may deliver them), never replace
// it. The window closed under the panel cancels the request, and the old
// file stays as it was.
TEST_F(LibraryPanels, AHeldReturnNeverReplacesAndAWindowClosedUnderThePanelCancels)
{
    ASSERT_NO_FATAL_FAILURE(openOnTempo());
    QFile old(documents() + "/Tempo 3x15.zwo");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antes");
    old.close();
    FilePanelDriver &panel = shown();

    screen->exportAs(0);
    ASSERT_TRUE(opens([&] { return screen->notice(); }));
    QQuickItem *field = panel.item("filePanelName");
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    const QString question = QStringLiteral("¿Reemplazar «Tempo 3x15.zwo»?");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&panel.page.view(), &press);
    ASSERT_TRUE(until([&] { return panel.showing(question) != nullptr; }));
    for (const bool marked : {true, false, true, false, false, false}) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), marked);
        QCoreApplication::sendEvent(&panel.page.view(), &held);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(panel.isOpen());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "antes");
    old.close();

    panel.page.view().hide();
    ASSERT_TRUE(until([&] { return !panel.isOpen() && *screen->runningOperations() == 0; }));
    EXPECT_FALSE(screen->notice());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "antes");
}

// A portal that never takes the request: the window's panel opens once the
// wait is over; with no panel to show, the athlete is told so in Spanish.
TEST_F(LibraryPanels, ASilentPortalIsGivenUpForTheWindowsDialog)
{
    FakePortal portal;
    portal.silent = true;
    ASSERT_TRUE(portal.serve(bus.connect(QStringLiteral("portal"))));
    open();
    FilePanelDriver &panel = shown();
    screen->importWorkout();
    ASSERT_TRUE(until([&] { return portal.held.has_value(); }));
    clock->advance(PortalFileChooser::replyLimit - 1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.isOpen());
    clock->advance(1ms);
    ASSERT_TRUE(opens([&] { return screen->notice(); }));
    panel.press("Cancelar");
    ASSERT_TRUE(until([&] { return !panel.isOpen() && *screen->runningOperations() == 0; }));
    EXPECT_FALSE(screen->notice());
    EXPECT_EQ(library().draft(), nullptr);

    window.reset();
    portal.held.reset();
    screen->importWorkout();
    ASSERT_TRUE(until([&] { return portal.held.has_value(); }));
    clock->advance(PortalFileChooser::replyLimit);
    ASSERT_TRUE(until([&] { return screen->notice().has_value(); }));
    EXPECT_EQ(*screen->notice(), DialogFileChooser::notShown);
}

// A machine without the folder list's module: the panel stays shut, without
// a load error, and the athlete is told why. Qt keeps a QML module it has
// loaded for the rest of the process, so the machine is played by a fresh
// run of this test alone.
TEST_F(LibraryPanels, AMissingModuleKeepsTheDialogShutWithAMessage)
{
    const char *fresh = "TALDO_TEST_FRESH_PROCESS";
    if (qEnvironmentVariableIsSet(fresh)) {
        importWithoutFolderList();
        return;
    }
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(fresh, "1");
    run.setProcessEnvironment(env);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(run.waitForFinished(60'000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

class LogPanels : public DesktopPanels<AppFixture> {};

// Whatever the panel does (cancelled, confirmed, never shown), the export
// ends and the button comes back.
TEST_F(LogPanels, TheLogExportEndsWhateverThePanelDoes)
{
    AppModel &app = started();
    DiagnosticsScreen screen;
    screen.setApp(&app);
    FilePanelDriver &panel = shown();

    screen.exportLog();
    const auto banner = [&]() -> std::optional<std::string> {
        return app.banner() ? std::optional(app.banner()->text) : std::nullopt;
    };
    EXPECT_EQ(screen.exportTitle(), "Exportando…");
    ASSERT_TRUE(opens(banner));
    EXPECT_EQ(panel.title(), "Exportar log");
    panel.press("Cancelar");
    ASSERT_TRUE(until([&] { return screen.exportEnabled(); }));
    EXPECT_EQ(screen.exportTitle(), "Exportar log");
    EXPECT_FALSE(app.banner());

    screen.exportLog();
    ASSERT_TRUE(opens(banner));
    const QString name = panel.item("filePanelName")->property("text").toString();
    EXPECT_TRUE(name.startsWith("TALDO-Zidezed-log-")) << name.toStdString();
    panel.press("Exportar");
    ASSERT_TRUE(until([&] { return screen.exportEnabled(); }));
    EXPECT_TRUE(fs::exists(inDocuments(name) / "taldo-trainer.log"));
    EXPECT_EQ(screen.logNote().value("text").toString(), "Guardado en " + documents() + "/" + name);

    window.reset();
    screen.exportLog();
    ASSERT_TRUE(until([&] { return screen.exportEnabled(); }));
    ASSERT_TRUE(app.banner());
    EXPECT_EQ(app.banner()->text, DialogFileChooser::notShown);
}

// The results' FIT export writes the ride's file under the name typed, with
// ".fit" added; a place that cannot be written gives the export's failure
// text, never nothing.
TEST_F(LogPanels, TheFitExportWritesUnderTheTypedName)
{
    AppModel &app = started();
    const QString fit = dir.path() + "/ride-1.fit";
    {
        QFile file(fit);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("FIT bytes");
    }
    store::RideRecord record;
    record.id = core::Uuid::random();
    record.fitPath = fit.toStdString();
    FilePanelDriver &panel = shown();
    const auto exported = [&](const QString &typed) -> std::optional<std::string> {
        // Shared with the export, which may outlive a failed wait here.
        const auto told = std::make_shared<std::optional<std::optional<std::string>>>();
        runtime::detach([&app, record, told]() -> QCoro::Task<void> {
            auto exporting = app.exportFIT(record);
            *told = co_await std::move(exporting);
        }, "fit export");
        if (!until([&] { return panel.isOpen(); })) {
            ADD_FAILURE() << "the file panel did not open";
            return told->value_or(std::string("no panel"));
        }
        EXPECT_EQ(panel.title(), "Exportar .fit");
        EXPECT_EQ(panel.item("filePanelName")->property("text").toString(), "ride-1.fit");
        panel.typeName(typed);
        EXPECT_TRUE(until([&] { return told->has_value(); }));
        return told->value_or(std::string("no answer"));
    };
    EXPECT_EQ(exported("mi-salida"), std::nullopt);
    QFile written(documents() + "/mi-salida.fit");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "FIT bytes");
    EXPECT_FALSE(panel.isOpen());

    const auto failed = exported("no-existe/mi-salida");
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->rfind("No se pudo exportar: ", 0), 0u) << *failed;
    EXPECT_FALSE(fs::exists(inDocuments("no-existe")));
}

// A panel asked while another is open ends the first as cancelled and takes
// the panel over: the second caller gets its answer.
TEST_F(LogPanels, ASecondPanelEndsTheFirstAndTakesTheDialog)
{
    FilePanelDriver &panel = shown();
    std::optional<FileChoice> first;
    std::optional<FileChoice> second;
    runtime::detach([&]() -> QCoro::Task<void> {
        auto opening = openFile(OpenPanel{"Importar entrenamiento", "Importar", {}});
        first = co_await std::move(opening);
    }, "first panel");
    ASSERT_TRUE(until([&] { return panel.isOpen(); }));
    runtime::detach([&]() -> QCoro::Task<void> {
        auto saving = chooseFile(SavePanel{"Exportar log", "Exportar", "registro"});
        second = co_await std::move(saving);
    }, "second panel");
    ASSERT_TRUE(until([&] { return first.has_value(); }));
    EXPECT_EQ(*first, FileChoice{});
    ASSERT_TRUE(until([&] { return panel.isOpen() && panel.title() == "Exportar log"; }));
    panel.press("Exportar");
    ASSERT_TRUE(until([&] { return second.has_value(); }));
    EXPECT_EQ(second->path, inDocuments("registro"));
    EXPECT_EQ(second->error, std::nullopt);
}

} // namespace
} // namespace taldo::app::test
