#pragma once

#include "runtime/Channel.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace taldo::session {

// Tells a live ride that the computer is going to sleep and has woken up,
// from logind's PrepareForSleep signal on the given (system) bus. While it
// exists it holds a logind "delay" inhibitor, so the system waits for the
// ride to pause and sync its journal before it sleeps: the inhibitor is let
// go only once `willSleep` has finished, and a new one is taken after
// `wake` has run. Sleeps and wakes reach the ride one at a time, in order.
// Without logind (no bus, no service) it logs once and the ride goes on.
//
// Home: the thread it is created on, which runs an event loop; the ride
// host creates it beside the session it attaches and drops it on detaching.
class SleepObserver : public QObject {
    Q_OBJECT
public:
    struct Ride {
        // Pauses the ride and syncs its journal to disk.
        std::function<QCoro::Task<>()> willSleep;
        // Records the sleep and resumes the tick's timing.
        std::function<QCoro::Task<>()> wake;
    };

    SleepObserver(Ride ride, QDBusConnection bus, QObject *parent = nullptr);
    ~SleepObserver() override;

    // A delay inhibitor is held right now.
    bool holdsInhibitor() const { return m_inhibitor.has_value(); }

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    void takeInhibitor();
    void releaseInhibitor();
    void noteLogindMissing(const QString &why);
    static QCoro::Task<> serve(runtime::Channel<bool> events, Ride ride, QPointer<SleepObserver> self);

    QDBusConnection m_bus;
    // PrepareForSleep's argument, in arrival order, for serve().
    runtime::Sender<bool> m_signals;
    std::optional<QDBusUnixFileDescriptor> m_inhibitor;
    // Between PrepareForSleep(true) and PrepareForSleep(false).
    bool m_sleeping = false;
    bool m_inhibitPending = false;
    bool m_missingLogged = false;
};

} // namespace taldo::session
