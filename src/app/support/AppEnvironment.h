#pragma once

#include "api/HTTPTransport.h"
#include "app/support/Beeper.h"
#include "app/support/FileChooser.h"
#include "ble/CentralLink.h"
#include "runtime/Clock.h"
#include "session/FrameClock.h"
#include "sync/Reachability.h"
#include "sync/SecretStoreChoice.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QSettings>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QThread;

namespace taldo::app {

// Everything the application takes from the machine, gathered so that a
// test can swap each piece: the user defaults, the one clock, the network,
// the system buses, the free-space reading, the tones, the alert sound,
// the network monitor, the secret store, the radio, the file chooser and
// the display's frames.
struct AppEnvironment {
    // The user defaults ("taldo.*" keys).
    std::shared_ptr<QSettings> defaults;
    std::shared_ptr<runtime::Clock> clock;
    std::shared_ptr<api::HTTPTransport> transport;
    // logind lives on the system bus, the screen saver on the session bus.
    QDBusConnection systemBus{QString()};
    QDBusConnection sessionBus{QString()};
    // The value of TALDO_SIMULATE, when set.
    std::optional<std::string> simulateVariable;
    // Free bytes of the volume at an existing path; nothing when unknown.
    // Empty: the file system's own figure.
    std::function<std::optional<std::uintmax_t>(const std::filesystem::path &)> freeBytes;
    std::shared_ptr<Beeper> beeper;
    // The short sound of a refused quit.
    std::function<void()> alert;
    // The network monitor, made once by the app model.
    std::function<std::unique_ptr<sync::Reachability>()> reachability;
    // The file panels (the desktop's portal, else the window's dialog).
    ChooseFile chooseFile;
    OpenFile openFile;
    // The store of the auth tokens (in memory in simulation mode).
    std::function<QCoro::Task<sync::SecretStoreChoice>(bool simulate, runtime::Clock &clock)> secretStore;
    // The devices and the rides live on threads of their own; when false
    // (tests) they live on the thread that makes the model.
    bool separateHomes = false;
    // The Bluetooth radio, made once on the devices thread when the device
    // manager is first needed outside simulation mode.
    std::function<std::shared_ptr<ble::CentralLink>(QThread *home, runtime::Clock &clock)> radio;
    // A new clock of the display's frames for each ride (the ride host's pace).
    std::function<std::unique_ptr<session::FrameClock>()> frameClock;

    // The machine's own pieces. Main thread, after the application object.
    static AppEnvironment system();

    // The organisation's folders under the data and the config homes, the
    // application's data folder and the settings file are the user's only
    // (folders 0700, the file 0600): made so before anything writes there,
    // and tightened where an earlier version left them open. The settings
    // file is made empty when missing, as QSettings gives a file it makes the
    // usual mode but keeps the mode of one it rewrites. Once at start, after
    // the application's names are set and before anything is written.
    static void makeFoldersPrivate();

    // Sets the file panels to the desktop's portal on the session bus, with
    // the window's own dialog (the instance QML sees) where the portal is
    // missing or silent; bounded on `clock`.
    void useDesktopPanels();
};

} // namespace taldo::app
