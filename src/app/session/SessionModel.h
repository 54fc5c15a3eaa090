#pragma once

#include "app/screens/cockpit/ChartPoint.h"
#include "app/screens/cockpit/Countdown.h"
#include "app/support/AppEnvironment.h"
#include "app/support/RideHost.h"
#include "core/program/TrainerProgram.h"
#include "runtime/Clock.h"
#include "runtime/Completion.h"
#include "session/FrameClock.h"
#include "session/FrameCoalescer.h"
#include "session/LatencyMeter.h"
#include "session/Metric.h"
#include "session/PowerSource.h"
#include "session/Snapshot.h"
#include "session/TestControl.h"
#include "store/RideRecord.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class QQmlEngine;
class QQuickWindow;
class QJSEngine;

namespace taldo::ble {
struct SensorSlot;
}

namespace taldo::session {
class SessionCore;
class SleepObserver;
}

namespace taldo::app {

class ProcessActivity;
class RideCues;

// The ride host: through it the interface sees and drives a ride. A ride
// session attached here hands the interface at most one snapshot per display
// frame (fed into a frame coalescer off the main thread), a chart of its last
// ten minutes, the countdown overlay and the ride's tones; the athlete's
// commands are stamped here and sent to the session. While a ride is
// attached the display is kept awake and the computer's sleep and wake reach
// the session. Main thread; each field notifies only when its value changes
// (the session itself on every attach and detach).
class SessionModel : public RideHost {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool hasCore READ hasCore NOTIFY coreChanged)
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY isStartingChanged)
    Q_PROPERTY(bool isFinishing READ isFinishing NOTIFY isFinishingChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY snapshotChanged)
    Q_PROPERTY(QString errorText READ errorTextForView NOTIFY errorTextChanged)
    Q_PROPERTY(bool audioOn READ audioOn WRITE setAudioOn NOTIFY audioOnChanged)
    Q_PROPERTY(QString fuelMissingReason READ fuelMissingReasonForView NOTIFY fuelMissingReasonChanged)

public:
    // The overlay over the cockpit (the cockpit draws it).
    using Countdown = app::Countdown;

    // Takes the clock, the tones, the frames' clock and the buses of `env`.
    explicit SessionModel(const AppEnvironment &env, QObject *parent = nullptr);
    // On the system's clock, silent and without buses: for views that host no ride. No default
    // argument: QML would make a default-constructible singleton itself instead of taking create()'s.
    explicit SessionModel(QObject *parent);
    ~SessionModel() override;

    // The instance QML sees as the SessionModel singleton; main makes it.
    static void setInstance(SessionModel *model);
    static SessionModel *create(QQmlEngine *, QJSEngine *);

    // Rides from now on take their pace from the frames of `window`.
    void useWindow(QQuickWindow *window);
    // The home of the ride sessions attached here (their own thread).
    QObject *sessionHome() const { return m_sessionHome; }

    // ---- fields -----------------------------------------------------------
    const std::shared_ptr<session::SessionCore> &core() const { return m_core; }
    bool hasCore() const override { return m_core != nullptr; }
    bool isStarting() const override { return m_isStarting; }
    const std::optional<core::TrainerProgram> &program() const { return m_program; }
    const std::optional<session::Snapshot> &snapshot() const { return m_snapshot; }
    const std::vector<ChartPoint> &history() const { return m_history; }
    const std::optional<Countdown> &countdown() const;
    bool isFinishing() const { return m_isFinishing; }
    const std::optional<std::string> &errorText() const { return m_errorText; }
    bool audioOn() const { return m_audioOn; }
    const std::optional<std::string> &fuelMissingReason() const { return m_fuelMissingReason; }
    // A ride is attached and running or paused.
    bool isRecording() const override;
    std::shared_ptr<const session::LatencyMeter> latencyMeter() const override;

    void setStarting(bool starting);
    void setErrorText(std::optional<std::string> text);
    void setAudioOn(bool on);
    void setFuelMissingReason(std::optional<std::string> reason);

    // ---- life of a ride -----------------------------------------------------
    // Lets go of any ride attached, then hosts `core` (which plays `program`).
    // `earlier` starts the chart: the seconds a resumed ride had recorded.
    void attach(std::shared_ptr<session::SessionCore> core, core::TrainerProgram program, bool audio,
                std::vector<ChartPoint> earlier = {});
    // Lets go of the ride without finishing or discarding it.
    void detach();
    // Ends the ride through its session and lets go of it. On a failure the
    // ride stays attached, its text in errorText, and the error is rethrown;
    // without a ride: SessionError::notActive.
    QCoro::Task<store::RideRecord> finish();
    // Abandons the ride through its session and lets go of it; failures as finish().
    QCoro::Task<> discard();
    // The Spanish text of a ride's failure.
    static std::string describe(std::exception_ptr error);

    // Waits, at most a minute, for the last ride let go to wind down.
    QCoro::Task<void> windDown() override;

    // One frame's snapshot (the publish task's, and tests').
    void receive(const session::Snapshot &s);

    // ---- commands -------------------------------------------------------------
    // Each does nothing without a ride or while it finishes; otherwise it is
    // stamped now and sent to the session, which decides whether it applies.
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void extend();
    Q_INVOKABLE void repeatStep();
    Q_INVOKABLE void lap();
    Q_INVOKABLE void bumpIntensity(int step);
    // Watts in ERG, the grade in simulation, the resistance; nothing in free mode.
    Q_INVOKABLE void bumpLoad(int step);
    Q_INVOKABLE void cycleMode();
    void setMode(store::ControlMode mode);
    void setTestControl(session::TestControl control);
    void setPowerSource(session::PowerSource source);
    void setPowerMatch(bool on);
    void setPrimary(session::Metric metric, std::optional<ble::SensorSlot> slot) override;
    void setRoomTemp(std::optional<double> celsius) override;
    // The countdown tone once, whatever audioOn says.
    Q_INVOKABLE void testSound();

    QString errorTextForView() const;
    QString fuelMissingReasonForView() const;

signals:
    void programChanged();
    void snapshotChanged();
    void historyChanged();
    void countdownChanged();
    void isFinishingChanged();
    void errorTextChanged();
    void audioOnChanged();
    void fuelMissingReasonChanged();

private:
    using Body = std::function<void(session::SessionCore &, runtime::MonotonicTime issuedAt)>;
    void run(Body body);
    void setProgram(std::optional<core::TrainerProgram> program);
    void setSnapshot(std::optional<session::Snapshot> snapshot);
    void setFinishing(bool finishing);
    // Tells recordingChanged when isRecording() no longer answers as it did.
    void followRecording();
    void startFeed(std::shared_ptr<session::SessionCore> core);
    static QCoro::Task<> publish(QPointer<SessionModel> self, std::shared_ptr<session::FrameCoalescer<session::Snapshot>> coalescer,
                                 std::shared_ptr<session::LatencyMeter> meter, runtime::Clock &clock, std::stop_token stop);

    std::shared_ptr<runtime::Clock> m_clock;
    std::function<std::unique_ptr<session::FrameClock>()> m_frameClock;
    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    // The ride session lives here and the feed reads its snapshots here; the
    // main thread in tests.
    std::unique_ptr<QThread> m_sessionThread;
    QObject *m_sessionHome = nullptr;

    std::shared_ptr<session::SessionCore> m_core;
    // The wind-down of the last session let go.
    std::optional<runtime::Completion<>> m_windDown;
    std::optional<core::TrainerProgram> m_program;
    std::optional<session::Snapshot> m_snapshot;
    std::vector<ChartPoint> m_history;
    bool m_isStarting = false;
    bool m_isFinishing = false;
    // What isRecording() answered when last told.
    bool m_recording = false;
    std::optional<std::string> m_errorText;
    bool m_audioOn = true;
    std::optional<std::string> m_fuelMissingReason;
    std::shared_ptr<session::FrameCoalescer<session::Snapshot>> m_coalescer;
    std::optional<std::stop_source> m_feedTask;
    std::optional<std::stop_source> m_publishTask;
    std::unique_ptr<session::SleepObserver> m_sleepObserver;
    std::unique_ptr<ProcessActivity> m_activity;
    RideCues *m_cues = nullptr;
};

} // namespace taldo::app
