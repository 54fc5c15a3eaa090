// The plan screen under Qt Quick Test, offscreen: the app model runs as the
// guest over a temporary data folder, INI user defaults, secrets in memory,
// today 2024-03-13 in Madrid, and a network the tests switch (`testPlan`).
// Pictures of the screen go to snapshots/ beside the program; the layout
// walk looks at it (`layoutCheck`).

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include "support/TestPaths.h"
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "api/models/ThresholdsOut.h"
#include "app/models/AppModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/QmlImports.h"
#include "app/support/RideHost.h"
#include "core/program/TrainerProgram.h"
#include "design/Fonts.h"
#include "runtime/Channel.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "support/layout/LayoutCheck.h"
#include "sync/MemorySecretStore.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace taldo::app::test {

// Answers no to both questions, so the app model runs with no ride beside it.
class NoRide final : public RideHost {
public:
    bool hasCore() const override { return false; }
    bool isStarting() const override { return false; }
};

// Has the signature the environment asks for but uses neither argument. Each call makes a new
// empty store, so no secret passes from one app model to the next or reaches the system's keyring.
QCoro::Task<sync::SecretStoreChoice> memoryStore(bool, runtime::Clock &)
{
    co_return sync::SecretStoreChoice{std::make_shared<sync::MemorySecretStore>(), false, std::nullopt};
}

// Decodes a JSON file into T; the name is relative to the plan folder of the fixtures.
template <class T>
T fixture(const char *name)
{
    QFile file(taldo::test::qFixturePath(std::string("plan/") + name));
    file.open(QIODevice::ReadOnly);
    return core::json::decodeText<T>(file.readAll().toStdString());
}

// What the QML tests drive besides the screen: the network, the cached
// plan of March 2024, the stored tab, and what the outbox holds.
class PlanControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool seeded READ seeded NOTIFY changed)
    Q_PROPERTY(bool longNames READ longNames NOTIFY changed)
    Q_PROPERTY(QStringList outboxKinds READ outboxKinds NOTIFY changed)
    Q_PROPERTY(QString snapshots READ snapshots CONSTANT)

public:
    // The sending end of the current model's reachability feed. It is empty until a model asks for
    // its reachability and is replaced when the next model does, so setOnline reaches the newest
    // model.
    std::optional<runtime::Sender<bool>> network;

    bool seeded() const { return m_seeded; }
    bool longNames() const { return m_longNames; }
    QStringList outboxKinds() const { return m_kinds; }
    QString snapshots() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots"); }

    Q_INVOKABLE void setOnline(bool online)
    {
        if (network)
            network->send(online);
    }
    // Reads the model's own state and not the last value sent, so a test can wait until the change
    // has come through the channel.
    Q_INVOKABLE bool isOnline() const { return AppModel::create(nullptr, nullptr)->reachability().isOnline(); }
    // Writes the stored tab straight to the user defaults, for a test to set before the screen
    // reads it. storedTab reads the same key, so the two must change together.
    Q_INVOKABLE void storeTab(const QString &tab)
    {
        AppModel::create(nullptr, nullptr)->userDefaults().setValue(QStringLiteral("taldo.plan.tab"), tab);
    }
    Q_INVOKABLE QString storedTab() const
    {
        return AppModel::create(nullptr, nullptr)->userDefaults().value(QStringLiteral("taldo.plan.tab")).toString();
    }
    // With long names, the sessions and rides carry the titles of a plan
    // written by a wordy coach.
    Q_INVOKABLE void seed(bool longNames = false)
    {
        // The flag drops at once, but the changed signal comes after the last write. A test that
        // waits for seeded to be true therefore finds the four cache entries in place.
        m_seeded = false;
        m_longNames = longNames;
        runtime::detach(
            [self = QPointer(this), longNames]() -> QCoro::Task<void> {
                // A partition has to be open by now, since the cache is dereferenced here. The
                // models are reached through AppModel::create, which takes no arguments here
                // because the setup has installed the instance.
                const auto cache = *AppModel::create(nullptr, nullptr)->cache();
                auto calendar = fixture<api::PlanCalendar>("calendar-march-2024.json");
                auto session = fixture<api::PlanSession>("session-umbral.json");
                if (longNames) {
                    // An entry without a name gets a plain word first, so it becomes long as well:
                    // an unnamed session starts with "Sesión".
                    for (auto &planned : calendar.planned)
                        planned.name = planned.name.value_or("Sesión") + " con cadencia alta y recuperación progresiva entre bloques";
                    for (auto &done : calendar.sessions)
                        done.name = done.name.value_or("Actividad") + " por la sierra con el grupo de los domingos";
                    // The cached session gets the same ending as its calendar entry, so the grid
                    // and the pane agree on the title.
                    session.name = session.name.value_or("Sesión") + " con cadencia alta y recuperación progresiva entre bloques";
                }
                const auto program = fixture<core::TrainerProgram>("program-umbral-250.json");
                const auto thresholds = fixture<api::ThresholdsOut>("thresholds.json");
                // The keys must be the ones the models look up: the first and last day of the
                // March grid, the session id, and for the program also the FTP of 250 W. A program
                // under another FTP would not be found.
                auto a = cache.put("calendar.2024-02-26.2024-04-07", calendar);
                co_await std::move(a);
                auto b = cache.put("planned.session.p-umbral", session);
                co_await std::move(b);
                auto c = cache.put("program.p-umbral.250", program);
                co_await std::move(c);
                auto d = cache.put("thresholds", thresholds);
                co_await std::move(d);
                // The object may have gone while the writes were waited for, so the guarded
                // pointer is tested before its members are touched.
                if (self) {
                    self->m_seeded = true;
                    emit self->changed();
                }
            },
            "seed");
    }
    // outboxKinds is a picture of the outbox at the last call, not a live view; a test calls this
    // again after an action and waits for the signal.
    Q_INVOKABLE void readOutbox()
    {
        runtime::detach(
            [self = QPointer(this)]() -> QCoro::Task<void> {
                auto reading = AppModel::create(nullptr, nullptr)->outbox()->all();
                const auto items = co_await std::move(reading);
                if (!self)
                    co_return;
                // Cleared after the wait, not before it, so the old list stays readable until the
                // new one is filled in one go.
                self->m_kinds.clear();
                for (const auto &item : items)
                    self->m_kinds.push_back(QString::fromUtf8(core::toString(item.kind).data()));
                emit self->changed();
            },
            "outbox");
    }

signals:
    void changed();

private:
    bool m_seeded = false;
    bool m_longNames = false;
    QStringList m_kinds;
};

// Qt Quick Test calls these slots by name: the first once the application exists, the second for
// each QML engine before its tests load, the last at the end.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TALDO"));
        QCoreApplication::setApplicationName(QStringLiteral("taldo-trainer"));
        // The partitions go under the temporary folder. This must be set before an app model is
        // made, or the tests would work in the user's own data.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        ::setenv("TZ", "Europe/Madrid", 1);
        ::tzset();
        design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")});
        QDir().mkpath(control.snapshots());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // The old model goes before its successor opens the same data folder and settings file.
        // That file is shared by the engines of a run, so user defaults stored under one are still
        // there under the next.
        model.reset();
        AppEnvironment env;
        env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
        env.clock = clock;
        env.beeper = std::make_shared<SilentBeeper>();
        env.alert = [] {};
        env.secretStore = memoryStore;
        // Each model gets its own channel and starts online; the sending end goes to the control
        // object for the tests to switch.
        env.reachability = [this] {
            auto [sender, feed] = runtime::Channel<bool>::make();
            control.network = std::move(sender);
            return std::make_unique<sync::Reachability>(std::move(feed), true);
        };
        model = std::make_unique<AppModel>(std::move(env), host);
        // Installed before the QML loads, because both the screen and the control object reach the
        // model through this instance.
        AppModel::setInstance(model.get());
        QmlImports::addTo(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testPlan"), &control);
        engine->rootContext()->setContextProperty(QStringLiteral("layoutCheck"), &layoutCheck);
    }

    // The model's watchers end on its stop: let them, so none is left queued
    // (and leaked) when the main thread finishes.
    void cleanupTestCase()
    {
        model.reset();
        // Handling an event may queue a task and a task may post an event, so the two take turns
        // for a few rounds.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }

private:
    QTemporaryDir dir;
    // Shared by the models of a run, and it stands still unless moved. 10:00 UTC is 11:00 in
    // Madrid in March, so the date is the 13th in both zones.
    std::shared_ptr<runtime::ManualClock> clock =
        std::make_shared<runtime::ManualClock>(core::Instant::fromUnixSeconds(1710324000)); // 2024-03-13 10:00 UTC
    NoRide host;
    PlanControl control;
    LayoutCheck layoutCheck;
    // Declared last and so destroyed first, while the host, the clock and the control object it
    // uses still exist.
    std::unique_ptr<AppModel> model;
};

} // namespace taldo::app::test

// Makes the program's main function and runs the QML tests with this setup. The moc file is
// included below because the Q_OBJECT classes are declared in this source file and not in a
// header.
QUICK_TEST_MAIN_WITH_SETUP(plan, taldo::app::test::Setup)

#include "QuickTestMain.moc"
