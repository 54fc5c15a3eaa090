// The devices screen and its sheets under Qt Quick Test, offscreen: the app
// model runs in simulation mode (the simulated devices, no radio, no D-Bus)
// over a temporary data folder, with all time on a ManualClock the tests move
// (`testClock`) and the simulated radio in their hands (`testRadio`).

#include "support/TestPaths.h"
#include "app/models/AppModel.h"
#include "app/screens/devices/RoomTempCommitter.h"
#include "app/session/SessionModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/QmlImports.h"
#include "design/Fonts.h"
#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "session/DevicePanel.h"
#include "sync/MemorySecretStore.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

namespace taldo::app::test {

QCoro::Task<sync::SecretStoreChoice> memoryStore(bool, runtime::Clock &)
{
    co_return sync::SecretStoreChoice{std::make_shared<sync::MemorySecretStore>(), false, std::nullopt};
}

// Moves virtual time for QML, letting the devices' thread answer between steps.
class TestClock : public QObject {
    Q_OBJECT
public:
    explicit TestClock(std::shared_ptr<runtime::ManualClock> clock) : m_clock(std::move(clock)) {}

    Q_INVOKABLE void advance(int milliseconds)
    {
        for (int done = 0; done < milliseconds; done += 100) {
            m_clock->advance(std::chrono::milliseconds(std::min(100, milliseconds - done)));
            roundTrip();
        }
        if (milliseconds == 0)
            roundTrip();
    }

    AppModel *app = nullptr;

private:
    void roundTrip()
    {
        if (!app)
            return;
        for (int i = 0; i < 2; ++i) {
            auto call = runtime::callOn(app->devicesHome(), [] {});
            runtime::syncWait(std::move(call));
            m_clock->advance(std::chrono::milliseconds(0));
        }
    }

    std::shared_ptr<runtime::ManualClock> m_clock;
};

// Takes what a room-temperature field commits, accepting what the devices
// screen would accept.
class TestCommitter : public QObject, public RoomTempCommitter {
    Q_OBJECT
    Q_PROPERTY(QStringList commits READ commits NOTIFY committed)
public:
    QStringList commits() const { return m_commits; }
    Q_INVOKABLE void clear() { m_commits.clear(); }
    QCoro::Task<bool> commitRoomTemp(std::string text) override
    {
        m_commits.append(QString::fromStdString(text));
        emit committed();
        co_return session::DevicePanel::parseRoomTemp(text).kind !=
            session::DevicePanel::RoomTempInput::Kind::invalid;
    }
signals:
    void committed();

private:
    QStringList m_commits;
};

// The simulated radio, switched by the tests.
class TestRadio : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void setPoweredOn(bool on)
    {
        if (app && app->simulated())
            app->simulated()->central->setPoweredOn(on);
    }
    AppModel *app = nullptr;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TALDO"));
        QCoreApplication::setApplicationName(QStringLiteral("taldo-trainer"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        // No settings program can be found: the Bluetooth banner has no button.
        qputenv("PATH", "");
        design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")});
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        model.reset();
        AppEnvironment env;
        env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
        env.clock = clock;
        env.simulateVariable = "1";
        env.beeper = std::make_shared<SilentBeeper>();
        env.alert = [] {};
        env.secretStore = memoryStore;
        model = std::make_unique<AppModel>(std::move(env), host);
        AppModel::setInstance(model.get());
        SessionModel::setInstance(&host);
        runtime::syncWait(model->start());
        testClock.app = model.get();
        testRadio.app = model.get();
        QmlImports::addTo(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testClock"), &testClock);
        engine->rootContext()->setContextProperty(QStringLiteral("testRadio"), &testRadio);
        engine->rootContext()->setContextProperty(QStringLiteral("testCommitter"), &testCommitter);
        engine->rootContext()->setContextProperty(QStringLiteral("snapDir"),
                                                  qEnvironmentVariable("TALDO_SNAP_DIR"));
    }

    void cleanupTestCase()
    {
        model.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }

private:
    QTemporaryDir dir;
    std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>();
    SessionModel host{nullptr};
    TestClock testClock{clock};
    TestRadio testRadio;
    TestCommitter testCommitter;
    std::unique_ptr<AppModel> model;
};

} // namespace taldo::app::test

QUICK_TEST_MAIN_WITH_SETUP(devices, taldo::app::test::Setup)

#include "QuickTestMain.moc"
