// The application's cold start in simulation mode: the models made, the main
// window loaded offscreen and its first frame drawn, with no network.

#include "OfflineApp.h"

#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/QmlImports.h"
#include "api/NetworkTransport.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "sync/SecretStoreChoice.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include <sys/resource.h>

static void coldStartToFirstFrame(benchmark::State &state)
{
    // A QGuiApplication must exist before any window or QML engine is made.
    taldo::bench::ensureGuiApplication();
    QTemporaryDir dir;
    // Set before the environment is made, so that whatever follows XDG_DATA_HOME writes into a
    // directory that QTemporaryDir removes afterwards.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    for (auto _ : state) {
        // The clock starts ahead of the environment and the models, so their construction counts
        // as part of the cold start.
        const auto began = std::chrono::steady_clock::now();
        taldo::app::AppEnvironment env = taldo::bench::offlineEnvironment(dir);
        // The session takes env before the next line moves it into the model; in the other order
        // it would receive a moved-from environment.
        taldo::app::SessionModel session(env);
        taldo::app::AppModel model(std::move(env), session);
        // Both instances are set before the engine loads anything, so QML that asks for them finds
        // this iteration's models.
        taldo::app::SessionModel::setInstance(&session);
        taldo::app::AppModel::setInstance(&model);
        bool drawn = false;
        {
            // The inner scope destroys the engine and its window while the models they may be
            // bound to are still alive.
            QQmlApplicationEngine engine;
            taldo::app::QmlImports::addTo(engine);
            engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/Main.qml")));
            // A failed load leaves no root object, and a root that is no window casts to null;
            // both end in the check below.
            auto *window = engine.rootObjects().isEmpty()
                               ? nullptr
                               : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
            if (!window) {
                // SkipWithError does not leave the loop body by itself, so the break is needed to
                // keep the null window from being used.
                state.SkipWithError("the main window did not load");
                break;
            }
            QEventLoop loop;
            // With the loop as context object, the lambda runs in the loop's thread even when a
            // render thread emits the signal, and the connection ends with the loop.
            QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
                drawn = true;
                loop.quit();
            });
            // A quit() that came before exec() would be lost and exec() would go on waiting, hence
            // the flag.
            if (!drawn)
                loop.exec();
            // Taken inside the scope, so tearing down the window and models is not counted.
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        }
        if (!drawn)
            state.SkipWithError("no first frame");
    }
}
BENCHMARK(coldStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Four hours of a free ride hosted in virtual time: the simulated devices,
// the real session and ride host, one frame clock tick per 100 ms of virtual
// time. Reports the frames handed to the interface, the peak resident memory
// and the CPU time per frame.
static void hostedFourHours(benchmark::State &state)
{
    taldo::bench::ensureGuiApplication();
    for (auto _ : state) {
        QTemporaryDir dir;
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        // This clock moves when advance is called, so four hours of riding need not take four
        // hours.
        auto clock = std::make_shared<taldo::runtime::ManualClock>();
        taldo::app::AppEnvironment env;
        env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
        env.defaults->setValue("taldo.apiBase", "http://127.0.0.1:9/api/");
        env.defaults->setValue("taldo.supabaseURL", "http://127.0.0.1:9/sb/");
        env.clock = clock;
        env.simulateVariable = "1";
        env.beeper = std::make_shared<taldo::app::SilentBeeper>();
        env.alert = [] {};
        env.reachability = [] { return std::make_unique<taldo::sync::Reachability>(); };
        env.secretStore = [](bool simulate, taldo::runtime::Clock &c) { return taldo::sync::chooseSecretStore(simulate, c); };
        QNetworkAccessManager network;
        env.transport = std::make_shared<taldo::api::NetworkTransport>(network, *clock);
        taldo::app::SessionModel session(env);
        taldo::app::AppModel model(std::move(env), session);
        taldo::runtime::syncWait(model.start());
        // Turns the event loop until the database is there, for at most 100 × 100 ms = 10 s of
        // virtual time.
        for (int i = 0; i < 100 && !model.db(); ++i) {
            clock->advance(std::chrono::milliseconds(100));
            QCoreApplication::processEvents();
        }
        auto program = taldo::runtime::syncWait(model.freeRideProgram());
        taldo::app::WorkoutLaunch launch;
        launch.program = std::move(program);
        taldo::runtime::syncWait(model.startWorkout(std::move(launch)));
        // Without an attached ride the long loop below would measure an idle application.
        if (!session.hasCore()) {
            state.SkipWithError(session.errorText().value_or("no ride attached").c_str());
            break;
        }
        session.start();
        std::int64_t frames = 0;
        // Connected after start(), so snapshots published during the start are not among the
        // frames.
        QObject::connect(&session, &taldo::app::SessionModel::snapshotChanged, [&frames] { ++frames; });
        const std::clock_t cpuBefore = std::clock();
        // 4 × 3600 × 10 = 144,000 steps of 100 ms make 14,400 s. Events are processed after every
        // step, so work that became due is delivered before time moves on.
        for (int step = 0; step < 4 * 3600 * 10; ++step) {
            clock->advance(std::chrono::milliseconds(100));
            QCoreApplication::processEvents();
        }
        const double cpu = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["frames"] = static_cast<double>(frames);
        // Linux reports ru_maxrss in KiB, so 204,800 becomes 200. It is the peak of the whole
        // process, including benchmarks that ran earlier.
        state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        // For example, 14.4 s of CPU over 144,000 frames is 100 µs per frame; with no frames the
        // guard avoids dividing by zero.
        state.counters["cpu_us_per_frame"] = frames ? cpu * 1e6 / static_cast<double>(frames) : 0;
        state.counters["history"] = static_cast<double>(session.history().size());
        // Discards the ride after the counters are read, so this work does not show in them.
        taldo::runtime::syncWait(model.discardActive());
    }
}
BENCHMARK(hostedFourHours)->Unit(benchmark::kSecond)->Iterations(1);
