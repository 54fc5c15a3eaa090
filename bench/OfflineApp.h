#pragma once

// What the benchmarks of the app share: the GUI application they need (the
// offscreen platform, the software renderer, the app's fonts) and an app
// environment whose platform is out of reach, in simulation mode, with its
// user defaults in `dir`.

#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"
#include "runtime/Tasks.h"

#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace taldo::bench {

inline void ensureGuiApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app::Snapshot::useSoftwareRenderer();
        static int argc = 1;
        static char name[] = "bench";
        static char *argv[] = {name, nullptr};
        auto *made = new QGuiApplication(argc, argv);
        QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
        QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
        design::Fonts::register_();
        return made;
    }();
    (void)app;
}

inline app::AppEnvironment offlineEnvironment(const QTemporaryDir &dir)
{
    app::AppEnvironment env = app::AppEnvironment::system();
    env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
    // Nothing listens there: the platform is out of reach.
    env.defaults->setValue("taldo.apiBase", "http://127.0.0.1:9/api/");
    env.defaults->setValue("taldo.supabaseURL", "http://127.0.0.1:9/sb/");
    env.simulateVariable = "1";
    return env;
}

// A started app model over the guest's partition in a folder of its own (the
// data home points there), with a quiet ride host.
struct OfflineApp {
    OfflineApp() { runtime::syncWait(model.start()); }

    // The application comes before anything of Qt's below, and the data home
    // points into the folder before the models are made.
    bool ready = (ensureGuiApplication(), true);
    QTemporaryDir dir;
    bool homed = qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    app::SessionModel session{nullptr};
    app::AppModel model{offlineEnvironment(dir), session};
};

} // namespace taldo::bench
