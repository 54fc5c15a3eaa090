// The window's own file panel under Qt Quick Test, offscreen, answering the
// application's own import and export: `desk` starts the library's ZWO
// export or import through the dialog chooser, as the library screen does,
// and tells how it ended; the athlete's home is a temporary folder. Pictures
// go beside the program, in snapshots/; the layout walk looks at them
// (`layoutCheck`).

#include "support/TestPaths.h"
#include "app/screens/library/ExportSheet.h"
#include "app/screens/library/ImportSheet.h"
#include "app/support/DialogFileChooser.h"
#include "app/support/QmlImports.h"
#include "app/support/QtTranslations.h"
#include "core/structure/WorkoutText.h"
#include "core/support/Instant.h"
#include "design/Fonts.h"
#include "runtime/Tasks.h"
#include "support/layout/LayoutCheck.h"
#include "sync/FileThread.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

namespace taldo::app::test {

// The athlete's desk: a home folder of the test's own, and the library's
// import and export asked of the window's panel.
class Desk : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString documents READ documents CONSTANT)
    // Whether the last import or export has ended, and what it told the
    // athlete: the failure or notice text, or the imported workout's name.
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(QString outcome READ outcome NOTIFY changed)
    // The outcome's tone: "bad" for a failure, "neutral" for a notice.
    Q_PROPERTY(QString tone READ tone NOTIFY changed)

public:
    explicit Desk(QString home) : m_home(std::move(home)) {}

    QString documents() const { return m_home + QStringLiteral("/Documents"); }
    bool finished() const { return m_finished; }
    QString outcome() const { return m_outcome; }
    QString tone() const { return m_tone; }

    // An empty Documents folder: what it held goes, the folder stays.
    Q_INVOKABLE void clear()
    {
        QDir().mkpath(documents());
        QDir folder(documents());
        for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                folder.remove(entry.fileName());
        }
    }
    Q_INVOKABLE bool makeFolder(const QString &path) { return QDir().mkpath(path); }
    Q_INVOKABLE bool write(const QString &path, const QString &text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    }
    Q_INVOKABLE bool copyFixture(const QString &name, const QString &path)
    {
        return QFile::copy(taldo::test::qFixturePath(name.toStdString()), path);
    }
    Q_INVOKABLE bool exists(const QString &path) const { return QFileInfo::exists(path); }
    Q_INVOKABLE QString read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    Q_INVOKABLE QStringList entries(const QString &path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The library's ZWO export of a workout written as `text`.
    Q_INVOKABLE void exportZwo(const QString &name, const QString &text)
    {
        begin();
        core::LibraryWorkout workout;
        workout.id = core::Uuid::random();
        workout.name = name.toStdString();
        workout.structure = core::WorkoutText::parse(text.toStdString());
        runtime::detach(
            [self = QPointer<Desk>(this), workout, files = m_files]() -> QCoro::Task<void> {
                auto exporting = ExportSheet::run(workout, ExportSheet::Format::zwo, panels(), files);
                const auto told = co_await std::move(exporting);
                if (self)
                    self->end(told ? QString::fromStdString(told->text) : QString(),
                              told && told->tone == design::ChipTone::bad ? QStringLiteral("bad")
                                                                          : QStringLiteral("neutral"));
            },
            "test export");
    }

    // The library's import.
    Q_INVOKABLE void importWorkout()
    {
        begin();
        runtime::detach(
            [self = QPointer<Desk>(this), files = m_files]() -> QCoro::Task<void> {
                OpenFile open = [](OpenPanel panel) { return DialogFileChooser::create(nullptr, nullptr)->open(std::move(panel)); };
                auto importing = ImportSheet::run(open, files, core::Instant::fromUnixSeconds(1.7e9));
                auto outcome = co_await std::move(importing);
                if (!self)
                    co_return;
                if (auto *imported = std::get_if<ImportSheet::Imported>(&outcome))
                    self->end(QString::fromStdString(imported->workout.name), QStringLiteral("neutral"));
                else if (auto *failed = std::get_if<ImportSheet::Failed>(&outcome))
                    self->end(QString::fromStdString(failed->text), QStringLiteral("bad"));
                else
                    self->end({}, QStringLiteral("neutral"));
            },
            "test import");
    }

signals:
    void changed();

private:
    static ChooseFile panels()
    {
        return [](SavePanel panel) { return DialogFileChooser::create(nullptr, nullptr)->save(std::move(panel)); };
    }
    void begin()
    {
        m_finished = false;
        m_outcome.clear();
        m_tone.clear();
        emit changed();
    }
    void end(QString outcome, QString tone)
    {
        m_finished = true;
        m_outcome = std::move(outcome);
        m_tone = std::move(tone);
        emit changed();
    }

    QString m_home;
    std::shared_ptr<sync::FileThread> m_files = std::make_shared<sync::FileThread>();
    bool m_finished = false;
    QString m_outcome;
    QString m_tone;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TALDO"));
        QCoreApplication::setApplicationName(QStringLiteral("taldo-trainer"));
        // The panel starts in the athlete's documents folder.
        qputenv("HOME", QFile::encodeName(home()));
        qunsetenv("XDG_CONFIG_HOME");
        QDir().mkpath(home() + QStringLiteral("/Documents"));
        design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")});
        QtTranslations::install();
        QDir().mkpath(snapshots());
        chooser = std::make_unique<DialogFileChooser>(nullptr);
        DialogFileChooser::setInstance(chooser.get());
        desk = std::make_unique<Desk>(home());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlImports::addTo(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("desk"), desk.get());
        engine->rootContext()->setContextProperty(QStringLiteral("snapshotDir"), snapshots());
        engine->rootContext()->setContextProperty(QStringLiteral("layoutCheck"), &layoutCheck);
    }

    // An import or export still waiting for the panel ends before the
    // chooser goes.
    void cleanupTestCase()
    {
        chooser->cancelled();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }

private:
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    static QString snapshots() { return QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots"); }

    QTemporaryDir dir;
    std::unique_ptr<DialogFileChooser> chooser;
    std::unique_ptr<Desk> desk;
    LayoutCheck layoutCheck;
};

} // namespace taldo::app::test

QUICK_TEST_MAIN_WITH_SETUP(filepanel, taldo::app::test::Setup)

#include "QuickTestMain.moc"
