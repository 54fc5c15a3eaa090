#pragma once

#include "app/support/SingleInstance.h"

#include <QString>

namespace taldo::app {

// What a launch kept out by another copy tells: a line on stderr and, for
// the person who launched it, a small window with the reason and a "Cerrar"
// button (KeptOutWindow.qml only shows the texts). Main thread.
class KeptOutNotice {
public:
    KeptOutNotice() = delete;

    struct Text {
        QString heading;
        QString body;
        friend bool operator==(const Text &, const Text &) = default;
    };

    // The window's texts. They name the lock file `lockPath` for a launch
    // kept out by a copy, and its data folder for a lock that could not be
    // made.
    static Text text(SingleInstance::KeptOut why, const QString &lockPath);
    // The line on stderr.
    static QString logLine(SingleInstance::KeptOut why);
    // The window's scheme: the application's own theme, as its main window
    // shows it until an athlete's is read (none is read here).
    static int scheme();

    // Says so on stderr and shows the window until it is closed (or, with
    // `quitAfterFirstFrame`, once it is drawn). The launch's exit status: 1.
    static int show(SingleInstance::KeptOut why, const QString &lockPath, bool quitAfterFirstFrame);
};

} // namespace taldo::app
