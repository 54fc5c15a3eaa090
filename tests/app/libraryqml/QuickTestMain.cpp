// The library screen and the workout editor under Qt Quick Test, offscreen:
// the app model runs over the guest's partition in a temporary data folder,
// all time on one ManualClock that the tests move (`testClock`). Pictures
// of the screens go beside the program, in snapshots/; the layout walk
// looks at them (`layoutCheck`).

#include "support/TestPaths.h"
#include "app/models/AppModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/QmlImports.h"
#include "app/support/RideHost.h"
#include "design/Fonts.h"
#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "support/layout/LayoutCheck.h"
#include "sync/MemorySecretStore.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <chrono>
#include <memory>

namespace taldo::app::test {

class IdleHost final : public RideHost {
public:
    bool hasCore() const override { return false; }
    bool isStarting() const override { return false; }
};

// The one clock of the model, moved by the tests.
class TestClock : public QObject {
    Q_OBJECT
public:
    explicit TestClock(std::shared_ptr<runtime::ManualClock> clock) : m_clock(std::move(clock)) {}
    Q_INVOKABLE void advance(int milliseconds) { m_clock->advance(std::chrono::milliseconds(milliseconds)); }

private:
    std::shared_ptr<runtime::ManualClock> m_clock;
};

QCoro::Task<sync::SecretStoreChoice> memoryStore(bool, runtime::Clock &)
{
    co_return sync::SecretStoreChoice{std::make_shared<sync::MemorySecretStore>(), false, std::nullopt};
}

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TALDO"));
        QCoreApplication::setApplicationName(QStringLiteral("taldo-trainer"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")});
        QDir().mkpath(snapshots());
    }

    // A fresh guest partition per test file.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        model.reset();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data-" + QString::number(++files)));
        AppEnvironment env;
        env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults-" + QString::number(files) + ".ini",
                                                   QSettings::IniFormat);
        env.defaults->setValue(QStringLiteral("taldo.startAsGuest"), true);
        env.clock = clock;
        env.beeper = std::make_shared<SilentBeeper>();
        env.alert = [] {};
        env.secretStore = memoryStore;
        model = std::make_unique<AppModel>(std::move(env), host);
        AppModel::setInstance(model.get());
        runtime::syncWait(model->start());
        QmlImports::addTo(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testClock"), &testClock);
        engine->rootContext()->setContextProperty(QStringLiteral("snapshotDir"), snapshots());
        engine->rootContext()->setContextProperty(QStringLiteral("layoutCheck"), &layoutCheck);
    }

    // The model's waits are stopped with it; letting them run out leaves
    // no frame behind.
    void cleanupTestCase()
    {
        model.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }

private:
    static QString snapshots() { return QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots"); }

    QTemporaryDir dir;
    std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>();
    TestClock testClock{clock};
    LayoutCheck layoutCheck;
    IdleHost host;
    std::unique_ptr<AppModel> model;
    int files = 0;
};

} // namespace taldo::app::test

QUICK_TEST_MAIN_WITH_SETUP(library, taldo::app::test::Setup)

#include "QuickTestMain.moc"
