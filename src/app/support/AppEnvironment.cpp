/*
 * Gathers the real services of the machine for the application and closes its folders and settings
 * file to other users. The factory fills a struct with shared objects and with functions that make
 * further ones on demand; the lambdas that need the clock or the beeper hold a shared pointer to
 * it, so it outlives the struct if a copy of the function does. Both static entry points find
 * their paths through Qt's application and organisation names, so these must be set before either
 * runs.
 */
#include "app/support/AppEnvironment.h"

#include "api/NetworkTransport.h"
#include "app/screens/workout/AudioToneSink.h"
#include "app/screens/workout/ToneBeeper.h"
#include "app/support/DialogFileChooser.h"
#include "app/support/PortalFileChooser.h"
#include "ble/QtBluetoothCentral.h"
#include "runtime/LogCategories.h"
#include "runtime/PrivateFiles.h"
#include "runtime/RealClock.h"
#include "session/TimerFrameClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace taldo::app {

namespace {

namespace fs = std::filesystem;

fs::path localPath(const QString &path) { return fs::path(QFile::encodeName(path).toStdString()); }

// `folder` and each missing parent made 0700, `folder` itself tightened.
void privateFolder(const fs::path &folder)
{
    try {
        // A folder that cannot be made is logged and skipped, so start-up goes on. An exception of
        // another type passes to the caller.
        runtime::PrivateFiles::createFolders(folder);
    } catch (const fs::filesystem_error &error) {
        qCWarning(runtime::lcApp, "folder not made: %s", error.what());
        return;
    }
    if (!runtime::PrivateFiles::restrict(folder))
        qCWarning(runtime::lcApp, "folder not made private: %s", folder.c_str());
}

} // namespace

void AppEnvironment::makeFoldersPrivate()
{
    // The organisation's folder on each side, when the organisation is named.
    const std::string organisation = QFile::encodeName(QCoreApplication::organizationName()).toStdString();
    const auto organisations = [&](const fs::path &folder) {
        // The root folder has an empty filename, so without the first test an unnamed organisation
        // would match "/".
        return !organisation.empty() && folder.filename() == organisation;
    };

    const fs::path data = localPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!data.empty()) {
        // With organisation "org" and application "app" the data folder ends in org/app, and both
        // levels are tightened. A parent of another name is a folder shared with other programs
        // and keeps its mode.
        if (organisations(data.parent_path()))
            privateFolder(data.parent_path());
        privateFolder(data);
    }

    const fs::path settings = localPath(QSettings().fileName());
    if (!organisations(settings.parent_path()))
        return;
    privateFolder(settings.parent_path());
    // O_EXCL makes creation and the check for an existing file one step: a new file has the
    // private mode from its first moment, and EEXIST leads to tightening the file already there,
    // with its contents untouched.
    const int fd = ::open(settings.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, runtime::PrivateFiles::fileMode);
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST || !runtime::PrivateFiles::restrict(settings))
        qCWarning(runtime::lcApp, "settings file not made private: %s", settings.c_str());
}

AppEnvironment AppEnvironment::system()
{
    AppEnvironment env;
    env.defaults = std::make_shared<QSettings>();
    auto clock = std::make_shared<runtime::RealClock>();
    env.clock = clock;
    auto network = std::make_shared<QNetworkAccessManager>();
    // The transport holds the manager and the clock by reference: its
    // owners keep them alive.
    env.transport = std::shared_ptr<api::NetworkTransport>(new api::NetworkTransport(*network, *clock),
                                                           [network, clock](api::NetworkTransport *t) { delete t; });
    env.systemBus = QDBusConnection::systemBus();
    env.sessionBus = QDBusConnection::sessionBus();
    // Reads sessionBus and clock, so it must come after both are set.
    env.useDesktopPanels();
    if (qEnvironmentVariableIsSet("TALDO_SIMULATE"))
        env.simulateVariable = qEnvironmentVariable("TALDO_SIMULATE").toStdString();
    auto beeper = std::make_shared<ToneBeeper>(std::make_unique<AudioToneSink>());
    env.beeper = beeper;
    env.alert = [beeper] { beeper->play(Beeper::Tone::cadenceAlert); };
    env.reachability = [] { return std::make_unique<sync::Reachability>(); };
    env.secretStore = [](bool simulate, runtime::Clock &clock) { return sync::chooseSecretStore(simulate, clock); };
    env.separateHomes = true;
    env.radio = [](QThread *home, runtime::Clock &clock) -> std::shared_ptr<ble::CentralLink> {
        return std::make_shared<ble::QtBluetoothCentral>(home, clock);
    };
    env.frameClock = [clock] { return std::make_unique<session::TimerFrameClock>(*clock); };
    return env;
}

void AppEnvironment::useDesktopPanels()
{
    auto dialogs = std::make_shared<DialogFileChooser>(nullptr);
    // The instance is a plain pointer and has to be taken before the move below empties `dialogs`.
    // From then on the portal chooser owns the dialog, and the two lambdas share the portal
    // chooser.
    DialogFileChooser::setInstance(dialogs.get());
    auto panels = std::make_shared<PortalFileChooser>(sessionBus, clock, std::move(dialogs));
    chooseFile = [panels](SavePanel panel) { return panels->save(std::move(panel)); };
    openFile = [panels](OpenPanel panel) { return panels->open(std::move(panel)); };
}

} // namespace taldo::app
