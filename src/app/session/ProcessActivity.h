#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>

namespace taldo::app {

// Keeps the display awake for as long as it exists: the desktop's
// org.freedesktop.ScreenSaver Inhibit on the session bus when made, UnInhibit
// with the cookie when destroyed. Both calls are asynchronous; one destroyed
// before the cookie came uninhibits once it comes. Without the service it
// logs one line and keeps nothing awake. Main thread.
class ProcessActivity {
public:
    ProcessActivity(QDBusConnection bus, const QString &reason);
    ~ProcessActivity();
    ProcessActivity(const ProcessActivity &) = delete;
    ProcessActivity &operator=(const ProcessActivity &) = delete;

    // The screen saver has answered with its cookie.
    bool holdsInhibitor() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace taldo::app
