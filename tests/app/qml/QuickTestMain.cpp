// The shell's views under Qt Quick Test, offscreen: the app model runs over
// a temporary data folder, INI user defaults and secrets in memory, beside a
// ride host the tests attach and detach (`testHost`), finished rides the
// tests store (`testRides`), in the C locale and Madrid's time zone. The
// layout walk looks at a screen for them (`layoutCheck`).

#include "support/TestPaths.h"
#include "api/NetworkTransport.h"
#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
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
#include <QNetworkAccessManager>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <cstdlib>
#include <memory>

namespace taldo::app::test {

// Set before main: the test's application reads the locale when it is made,
// before the setup below is called.
[[maybe_unused]] const bool fixedLocaleAndZone = [] {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TZ", "Europe/Madrid", 1);
    return true;
}();

class TestHost final : public RideHost {
    Q_OBJECT
public:
    bool hasCore() const override { return m_core; }
    bool isStarting() const override { return false; }

    Q_INVOKABLE void attach(bool attached)
    {
        m_core = attached;
        emit coreChanged();
    }
    Q_INVOKABLE void setBanner(const QString &text)
    {
        AppModel::create(nullptr, nullptr)->setBanner(BannerLine{text.toStdString(), design::ChipTone::warn});
    }

private:
    bool m_core = false;
};

// Finished rides, stored straight into the open partition.
class TestRides : public QObject {
    Q_OBJECT
    // Where the tests leave their pictures.
    Q_PROPERTY(QString snapshots READ snapshots CONSTANT)
public:
    QString snapshots() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots"); }

    // A ride of the given title with a whole summary and time in three
    // zones, and the FIT file at `fitPath` when one is given; answers its id.
    Q_INVOKABLE QString store(const QString &title, const QString &fitPath = QString())
    {
        return upsert(ride(title, fitPath));
    }

    // The same ride with three laps, one pause and two changes made while
    // riding; the second lap's step is named `block`.
    Q_INVOKABLE QString storeWithEvents(const QString &title, const QString &block = QStringLiteral("Bloque 1"))
    {
        auto r = ride(title);
        auto step = [](std::int64_t index, const char *name) {
            core::ProgramStep s;
            s.index = index;
            s.kind = "steady";
            s.name = name;
            return s;
        };
        const std::string blockName = block.toStdString();
        r.program.steps = {step(0, "Calentamiento"), step(1, blockName.c_str())};
        const std::int64_t start = *r.startedAtMs;
        r.laps = {{start, start + 600'000, 0, core::LapTrigger::time},
                  {start + 600'000, start + 1'800'000, 1, core::LapTrigger::manual},
                  {start + 1'800'000, start + 3'725'000, std::nullopt, core::LapTrigger::session_end}};
        r.pauses = {{start + 90'000, start + 120'000}};
        r.overlay = {{start + 724'000, "intensity", 1, 105}, {start + 1'900'000, "mode:sim", std::nullopt, std::nullopt}};
        return upsert(r);
    }

    // A path in the test's own folder where no file is yet.
    Q_INVOKABLE QString newPath(const QString &name) const
    {
        const QString path = files.path() + u'/' + name;
        QFile::remove(path);
        return path;
    }
    // Writes a few bytes at `path`.
    Q_INVOKABLE bool write(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("FIT") == 3;
    }

private:
    QTemporaryDir files;

    static store::RideRecord ride(const QString &title, const QString &fitPath = QString())
    {
        auto &app = *AppModel::create(nullptr, nullptr);
        store::RideRecord r;
        r.id = core::Uuid::random();
        r.athleteId = app.athleteId();
        r.state = store::RideState::savedLocal;
        r.program.kind = "workout";
        r.program.title = title.toStdString();
        r.program.power_zones = {{"Z1", 0, 0.55}, {"Z2", 0.55, 0.75}, {"Z3", 0.75, std::nullopt}};
        r.ftpUsedW = 250;
        r.startedAtMs = app.clock().wall().unixMilliseconds() - 3'725'000;
        r.sampleCount = 3725;
        if (!fitPath.isEmpty())
            r.fitPath = fitPath.toStdString();
        store::RideSummary summary;
        summary.elapsed_s = 3725;
        summary.avgPowerW = 212.5;
        summary.avgHr = 141.5;
        summary.avgCadence = 88.4;
        summary.kj = 812.49;
        summary.distanceM = 35210;
        summary.timeInZones_s = {900, 2000, 825};
        r.summary = summary;
        return r;
    }

    static QString upsert(const store::RideRecord &r)
    {
        runtime::syncWait(AppModel::create(nullptr, nullptr)->rides()->upsert(r));
        return QString::fromStdString(r.id.toString());
    }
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
        QDir().mkpath(rides.snapshots());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // A fresh model per test file.
        model.reset();
        AppEnvironment env;
        env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults-" + QString::number(++files) + ".ini",
                                                   QSettings::IniFormat);
        // The platform behind a closed port: every call fails at once.
        env.defaults->setValue("taldo.apiBase", "http://127.0.0.1:9/api/");
        env.defaults->setValue("taldo.supabaseURL", "http://127.0.0.1:9/sb/");
        env.clock = clock;
        env.transport = std::make_shared<api::NetworkTransport>(network, *clock);
        env.beeper = std::make_shared<SilentBeeper>();
        env.alert = [] {};
        env.secretStore = memoryStore;
        model = std::make_unique<AppModel>(std::move(env), host);
        AppModel::setInstance(model.get());
        // The ride screen reads the ride host; the shell's own host is the test's.
        SessionModel::setInstance(&sessions);
        QmlImports::addTo(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testHost"), &host);
        engine->rootContext()->setContextProperty(QStringLiteral("testRides"), &rides);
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
    QTemporaryDir dir;
    std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>();
    QNetworkAccessManager network;
    TestHost host;
    SessionModel sessions{nullptr};
    TestRides rides;
    LayoutCheck layoutCheck;
    std::unique_ptr<AppModel> model;
    int files = 0;
};

} // namespace taldo::app::test

QUICK_TEST_MAIN_WITH_SETUP(shell, taldo::app::test::Setup)

#include "QuickTestMain.moc"
