// The application's cold start in simulation mode: the models made, the main
// window loaded offscreen and its first frame drawn, with no network.

#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/QmlImports.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void ensureApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        taldo::app::Snapshot::useSoftwareRenderer();
        static int argc = 1;
        static char name[] = "bench_AppBench";
        static char *argv[] = {name, nullptr};
        auto *made = new QGuiApplication(argc, argv);
        QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
        QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
        taldo::design::Fonts::register_();
        return made;
    }();
    (void)app;
}

} // namespace

static void coldStartToFirstFrame(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        taldo::app::AppEnvironment env = taldo::app::AppEnvironment::system();
        env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
        // Nothing listens there: the platform is out of reach.
        env.defaults->setValue("taldo.apiBase", "http://127.0.0.1:9/api/");
        env.defaults->setValue("taldo.supabaseURL", "http://127.0.0.1:9/sb/");
        env.simulateVariable = "1";
        taldo::app::SessionModel session;
        taldo::app::AppModel model(std::move(env), session);
        taldo::app::SessionModel::setInstance(&session);
        taldo::app::AppModel::setInstance(&model);
        bool drawn = false;
        {
            QQmlApplicationEngine engine;
            taldo::app::QmlImports::addTo(engine);
            engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/Main.qml")));
            auto *window = engine.rootObjects().isEmpty()
                               ? nullptr
                               : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
            if (!window) {
                state.SkipWithError("the main window did not load");
                break;
            }
            QEventLoop loop;
            QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
                drawn = true;
                loop.quit();
            });
            if (!drawn)
                loop.exec();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        }
        if (!drawn)
            state.SkipWithError("no first frame");
    }
}
BENCHMARK(coldStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
