// The ride as the athlete meets it, on whatever platform the benchmark is
// started on (offscreen by default; an X server such as Xvfb with
// QT_QPA_PLATFORM=xcb and DISPLAY set) and with the renderer Qt chooses there
// by itself, as the application does:
//
// - steadyRide: the real main window in simulation mode, a steady workout
//   started from the ride screen and ridden for two minutes of real time
//   (TALDO_BENCH_RIDE_SECONDS overrides; TALDO_BENCH_WORKOUT rides another
//   workout text, its lines parted by ";", and TALDO_BENCH_THEME=sal in the
//   light scheme, for a look at the window). Reports the CPU time per ride minute
//   and the median and largest share of one core over each second, the frames
//   the window drew per second, the snapshots it was handed per second, the
//   snapshot-to-frame latency (p50, p99, largest) and the median and peak
//   resident memory.
// - binaryFirstFrame: the application's binary started five times with
//   --quit-after-first-frame, each time with fresh data and configuration
//   folders (a first launch); the time from start to the line it logs at
//   its first frame, whose median is the figure.

#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/QmlImports.h"
#include "core/structure/Thresholds.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"
#include "design/Fonts.h"
#include "session/LatencyMeter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace taldo;

void ensureApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_RideWindowBench";
        static char *argv[] = {name, nullptr};
        auto *made = new QGuiApplication(argc, argv);
        QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
        QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
        design::Fonts::register_();
        return made;
    }();
    (void)app;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    return fields[1].toDouble() * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop until `done` holds, at most `limit` ms; true when it
// held. The loop sleeps between events, as the application's does, and looks
// at `done` twenty times a second.
bool runUntil(const std::function<bool()> &done, int limit)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer since;
    since.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || since.elapsed() > limit)
            loop.quit();
    });
    check.start(50);
    loop.exec();
    return done();
}

const char *graphicsApiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software: return "software";
    case QSGRendererInterface::OpenGL: return "OpenGL";
    case QSGRendererInterface::Vulkan: return "Vulkan";
    default: return "other";
    }
}

void steadyRide(benchmark::State &state)
{
    ensureApplication();
    const int seconds = qEnvironmentVariableIsSet("TALDO_BENCH_RIDE_SECONDS")
                            ? qEnvironmentVariableIntValue("TALDO_BENCH_RIDE_SECONDS")
                            : 120;
    for (auto _ : state) {
        QTemporaryDir dir;
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        app::AppEnvironment env = app::AppEnvironment::system();
        env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
        // Nothing listens there: the platform is out of reach.
        env.defaults->setValue("taldo.apiBase", "http://127.0.0.1:9/api/");
        env.defaults->setValue("taldo.supabaseURL", "http://127.0.0.1:9/sb/");
        env.defaults->setValue("taldo.startAsGuest", true);
        env.simulateVariable = "1";
        app::SessionModel session(env);
        app::AppModel model(std::move(env), session);
        app::SessionModel::setInstance(&session);
        app::AppModel::setInstance(&model);

        QQmlApplicationEngine engine;
        app::QmlImports::addTo(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/Main.qml")));
        auto *window =
            engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window) {
            state.SkipWithError("the main window did not load");
            break;
        }
        session.useWindow(window);
        std::int64_t frames = 0;
        std::int64_t handed = 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
        QObject::connect(&session, &app::SessionModel::snapshotChanged, [&handed] { ++handed; });

        if (!runUntil([&] { return model.isStarted() && model.db(); }, 60'000)) {
            state.SkipWithError("the application did not start");
            break;
        }
        if (qEnvironmentVariable("TALDO_BENCH_THEME") == QStringLiteral("sal"))
            runtime::syncWait(model.setTheme(design::Theme::sal));
        // Half an hour at one power: nothing but the ride's own figures moves.
        const QString workout = qEnvironmentVariableIsSet("TALDO_BENCH_WORKOUT")
                                    ? qEnvironmentVariable("TALDO_BENCH_WORKOUT").replace(u';', u'\n')
                                    : QStringLiteral("30m 180w");
        app::WorkoutLaunch launch;
        launch.program = core::TimelineCompiler::compile(core::WorkoutText::parse(workout.toStdString()),
                                                         core::Thresholds{.ftp_w = 250}, core::LiveRules{},
                                                         "Constante", "library", "2024-01-01");
        model.setPendingLaunch(std::move(launch));
        model.setRoute(app::Route::workout);
        if (!runUntil([&] { return session.hasCore() && session.snapshot(); }, 60'000)) {
            state.SkipWithError(session.errorText().value_or("no ride attached").c_str());
            break;
        }
        session.start();
        if (!runUntil(
                [&] { return session.snapshot() && session.snapshot()->player.status == core::PlayerStatus::running; },
                60'000)) {
            state.SkipWithError("the ride did not start");
            break;
        }
        // A few seconds for the first drawing of every face.
        runUntil([] { return false; }, 3000);

        std::vector<double> cpuShares;
        std::vector<double> resident;
        double peakResident = 0;
        const std::int64_t framesBefore = frames;
        const std::int64_t handedBefore = handed;
        const double cpuBefore = cpuSeconds();
        QElapsedTimer ride;
        ride.start();
        double lastCpu = cpuBefore;
        qint64 lastWall = 0;
        for (int second = 1; second <= seconds; ++second) {
            runUntil([&] { return ride.elapsed() >= second * 1000LL; }, 2000);
            const double cpu = cpuSeconds();
            const qint64 wall = ride.elapsed();
            if (wall > lastWall) {
                cpuShares.push_back(100.0 * (cpu - lastCpu) / (static_cast<double>(wall - lastWall) / 1000.0));
                lastCpu = cpu;
                lastWall = wall;
            }
            const double rss = residentMB();
            resident.push_back(rss);
            peakResident = std::max(peakResident, rss);
        }
        const double wallSeconds = static_cast<double>(ride.elapsed()) / 1000.0;
        const double cpu = cpuSeconds() - cpuBefore;
        const auto latency = session.latencyMeter()
                                 ? session.latencyMeter()->stats(session::LatencyMeter::Stage::snapshotToFrame)
                                 : std::nullopt;

        state.counters["cpu_s_per_ride_min"] = cpu / (wallSeconds / 60.0);
        state.counters["cpu_pct_median"] = median(cpuShares);
        state.counters["cpu_pct_max"] = *std::max_element(cpuShares.begin(), cpuShares.end());
        state.counters["frames_per_s"] = static_cast<double>(frames - framesBefore) / wallSeconds;
        state.counters["snapshots_per_s"] = static_cast<double>(handed - handedBefore) / wallSeconds;
        state.counters["s2f_p50_ms"] = latency ? latency->p50 : -1;
        state.counters["s2f_p99_ms"] = latency ? latency->p99 : -1;
        state.counters["s2f_max_ms"] = latency ? latency->max : -1;
        state.counters["rss_median_MB"] = median(resident);
        state.counters["rss_peak_MB"] = peakResident;
        state.SetLabel(std::string(QGuiApplication::platformName().toStdString()) + ", " +
                       graphicsApiName(window->rendererInterface()->graphicsApi()));

        runtime::syncWait(model.discardActive());
        runtime::syncWait(session.windDown());
    }
}
BENCHMARK(steadyRide)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void binaryFirstFrame(benchmark::State &state)
{
    ensureApplication();
    const QString binary = QCoreApplication::applicationDirPath() + "/../src/taldo-trainer";
    if (!QFile::exists(binary)) {
        state.SkipWithError("the application's binary is not built");
        return;
    }
    std::vector<double> launches;
    int crashedOnQuit = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TALDO_SIMULATE"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + "/data");
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + "/config");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
        process.setProcessEnvironment(env);
        QElapsedTimer since;
        since.start();
        process.start(binary, {QStringLiteral("--quit-after-first-frame")});
        // The binary logs its first frame on its error channel, then quits.
        QByteArray log;
        std::optional<double> drawn;
        while (!drawn && process.state() != QProcess::NotRunning && since.elapsed() < 60'000) {
            process.waitForReadyRead(100);
            log += process.readAllStandardError();
            if (log.contains("first frame drawn"))
                drawn = static_cast<double>(since.nsecsElapsed()) / 1e9;
        }
        process.waitForFinished(60'000);
        if (!drawn) {
            std::fputs(log.constData(), stderr);
            state.SkipWithError("the binary did not draw its first frame");
            return;
        }
        if (process.exitStatus() != QProcess::NormalExit)
            ++crashedOnQuit;
        launches.push_back(*drawn);
        state.SetIterationTime(*drawn);
    }
    state.counters["median_s"] = median(launches);
    state.counters["max_s"] = *std::max_element(launches.begin(), launches.end());
    // Launches that drew their frame but did not quit cleanly.
    state.counters["crashed_on_quit"] = crashedOnQuit;
}
BENCHMARK(binaryFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace
