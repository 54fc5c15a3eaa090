#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
#include "app/support/TodaySession.h"
#include "store/Recovery.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The chooser shown while no ride is attached: an unfinished ride to resume
// or close first, the free ride and today's downloaded sessions. One busy
// flag keeps a second start or recovery from being pressed while one runs;
// starts are refused with the ride host's error text, which the screen
// shows. Main thread.
class WorkoutSetupState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(taldo::app::SessionModel *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)
    // "Reanudar" and "Finalizar parcial".
    Q_PROPERTY(bool recoveryEnabled READ recoveryEnabled NOTIFY busyChanged)
    // "Ver el plan" stays enabled whatever runs or waits to be recovered.
    Q_PROPERTY(bool planEnabled READ planEnabled CONSTANT)
    Q_PROPERTY(bool hasRecovered READ hasRecovered NOTIFY recoveredChanged)
    Q_PROPERTY(QString recoveredSummary READ recoveredSummary NOTIFY recoveredChanged)
    // One map per session: id, title, summary, ink, mono, startShown.
    Q_PROPERTY(QVariantList sessions READ sessionsList NOTIFY sessionsChanged)
    Q_PROPERTY(QString todayNote READ todayNote NOTIFY sessionsChanged)
    Q_PROPERTY(bool todayNoteShown READ todayNoteShown NOTIFY sessionsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool errorShown READ errorShown NOTIFY errorTextChanged)

public:
    explicit WorkoutSetupState(QObject *parent = nullptr);

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    SessionModel *session() const { return m_session; }
    void setSession(SessionModel *session);

    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    bool canStart() const { return startAllowed(m_busy, m_recovered.has_value()); }
    bool recoveryEnabled() const { return recoveryAllowed(m_busy); }
    bool planEnabled() const { return true; }
    const std::optional<store::RecoveredRide> &recovered() const { return m_recovered; }
    bool hasRecovered() const { return m_recovered.has_value(); }
    QString recoveredSummary() const;
    const std::vector<TodaySession> &sessions() const { return m_sessions; }
    QVariantList sessionsList() const;
    QString todayNote() const;
    bool todayNoteShown() const { return m_sessions.empty(); }
    QString errorText() const;
    bool errorShown() const { return !errorText().isEmpty(); }

    // Reads the unfinished ride, then today's sessions.
    QCoro::Task<void> load();

    Q_INVOKABLE void startFree();
    Q_INVOKABLE void startSession(int index);
    Q_INVOKABLE void resume();
    Q_INVOKABLE void finishPartial();
    Q_INVOKABLE void showPlan();

    // The start buttons: enabled while nothing runs and no ride waits to be recovered.
    static bool startAllowed(bool busy, bool recovered) { return !busy && !recovered; }
    // The recovery card's buttons: enabled while nothing runs.
    static bool recoveryAllowed(bool busy) { return !busy; }
    // "0:45:00 · 6 pasos": the program's length, else the session's, and its steps.
    static std::string sessionSummary(const TodaySession &session);

    // How a session's card looks: a downloaded program has its figures in
    // mono and ink-100 and a start button; without one the warning line is
    // in atacama and there is nothing to start.
    struct SessionFace {
        std::string summary;
        std::string ink;
        bool mono = false;
        bool startShown = false;
        friend bool operator==(const SessionFace &, const SessionFace &) = default;
    };
    static SessionFace sessionFace(const TodaySession &session);
    // "<title> · 12:34 registrados. Puedes reanudarla o guardarla como está."
    static std::string recoverySummary(const store::RecoveredRide &ride);

signals:
    void appChanged();
    void sessionChanged();
    void loadedChanged();
    void busyChanged();
    void canStartChanged();
    void recoveredChanged();
    void sessionsChanged();
    void errorTextChanged();

private:
    // Runs the load now, or when the start under way has ended.
    void loadOnceNoStartRuns();
    void setBusy(bool busy);
    void setRecovered(std::optional<store::RecoveredRide> ride);
    void start(std::function<QCoro::Task<void>(AppModel &)> work, std::string_view name);

    QPointer<AppModel> m_app;
    QPointer<SessionModel> m_session;
    QMetaObject::Connection m_errorLink;
    QMetaObject::Connection m_startLink;
    std::vector<TodaySession> m_sessions;
    std::optional<store::RecoveredRide> m_recovered;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_loadStarted = false;
};

} // namespace taldo::app
