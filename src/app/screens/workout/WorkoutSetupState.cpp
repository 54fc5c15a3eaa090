/*
 * Feeds the ride chooser and runs its commands. Setting the app starts the load, which fills the
 * unfinished ride and then today's sessions, waiting first for any start under way. The start and
 * recovery commands go through start(), which holds m_busy for as long as the work runs; m_busy
 * and m_recovered together decide whether a new ride may start. The session is used for its error
 * text and, when closing a partial ride, to see whether the resume took hold.
 */
#include "app/screens/workout/WorkoutSetupState.h"

#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
#include "design/Format.h"
#include "runtime/Tasks.h"

namespace taldo::app {

WorkoutSetupState::WorkoutSetupState(QObject *parent) : QObject(parent) {}

void WorkoutSetupState::setApp(AppModel *app)
{
    if (app == m_app)
        return;
    m_app = app;
    emit appChanged();
    // The flag lets this setter begin the load only for the first app that is not null; a later
    // app is stored without another read.
    if (app && !m_loadStarted) {
        m_loadStarted = true;
        loadOnceNoStartRuns();
    }
}

void WorkoutSetupState::loadOnceNoStartRuns()
{
    // This method is also the slot of that link. Dropping it first means a later start does not
    // trigger the load again; it is linked anew below if a start still runs.
    disconnect(m_startLink);
    if (!m_app)
        return;
    // While a start runs the app model cannot tell an unfinished ride from
    // the one being started, and answers that there is none. A ride queued
    // by another screen is taken by the ride screen as this screen comes up:
    // the load waits for that start to end, so that a start refused for an
    // unfinished ride leaves that ride's card shown.
    RideHost &host = m_app->host();
    if (host.isStarting()) {
        m_startLink = connect(&host, &RideHost::isStartingChanged, this, &WorkoutSetupState::loadOnceNoStartRuns);
        return;
    }
    runtime::detach(
        [self = QPointer(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->load();
        },
        "load the ride chooser");
}

void WorkoutSetupState::setSession(SessionModel *session)
{
    if (session == m_session)
        return;
    disconnect(m_errorLink);
    m_session = session;
    if (session)
        m_errorLink = connect(session, &SessionModel::errorTextChanged, this, &WorkoutSetupState::errorTextChanged);
    // The error text is read from the session, so a new session changes it even when neither
    // session emits anything.
    emit sessionChanged();
    emit errorTextChanged();
}

QCoro::Task<void> WorkoutSetupState::load()
{
    // The screen or the app can go away during each wait, so both are held weakly and tested again
    // before use.
    QPointer<WorkoutSetupState> self(this);
    QPointer<AppModel> app = m_app;
    if (!app)
        co_return;
    auto recovered = co_await app->recoverableRide();
    if (!self || !app)
        co_return;
    setRecovered(std::move(recovered));
    auto sessions = co_await app->todaySessions();
    if (!self)
        co_return;
    m_sessions = std::move(sessions);
    // Set before sessionsChanged, because todayNote is notified by that signal and reads m_loaded:
    // with no sessions the note moves from "Cargando…" to the one for an empty day.
    m_loaded = true;
    emit sessionsChanged();
    emit loadedChanged();
}

void WorkoutSetupState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit canStartChanged();
}

void WorkoutSetupState::setRecovered(std::optional<store::RecoveredRide> ride)
{
    // canStart depends only on whether a ride is there, so replacing one ride with another
    // announces recoveredChanged alone.
    const bool had = m_recovered.has_value();
    m_recovered = std::move(ride);
    emit recoveredChanged();
    if (had != m_recovered.has_value())
        emit canStartChanged();
}

void WorkoutSetupState::start(std::function<QCoro::Task<void>(AppModel &)> work, std::string_view name)
{
    if (!m_app || m_busy)
        return;
    // Set before the work is detached, so a second press in the same turn is already refused.
    setBusy(true);
    // Not bound to the screen: a start under way completes even when the screen goes.
    runtime::detach(
        [self = QPointer(this), app = m_app, work = std::move(work)]() -> QCoro::Task<void> {
            try {
                if (app)
                    co_await work(*app);
            } catch (...) {
                // A failed start must release the buttons too, or they would stay disabled; the
                // exception then goes on to the detached task's handling.
                if (self)
                    self->setBusy(false);
                throw;
            }
            if (self)
                self->setBusy(false);
        },
        name);
}

void WorkoutSetupState::startFree()
{
    if (!canStart())
        return;
    start(
        [](AppModel &app) -> QCoro::Task<void> {
            WorkoutLaunch launch;
            launch.program = co_await app.freeRideProgram();
            co_await app.startWorkout(std::move(launch));
        },
        "start the free ride");
}

void WorkoutSetupState::startSession(int index)
{
    if (!canStart() || index < 0 || static_cast<std::size_t>(index) >= m_sessions.size())
        return;
    const TodaySession &row = m_sessions[static_cast<std::size_t>(index)];
    if (!row.program)
        return;
    // The launch is a copy, so the work does not depend on m_sessions, which a load can replace
    // while the start runs.
    WorkoutLaunch launch;
    launch.program = *row.program;
    launch.plannedId = row.id;
    start([launch](AppModel &app) -> QCoro::Task<void> { co_await app.startWorkout(launch); }, "start a session");
}

void WorkoutSetupState::resume()
{
    // canStart() cannot be the test here: it is false for as long as an unfinished ride waits.
    if (!m_recovered || m_busy)
        return;
    start([ride = *m_recovered](AppModel &app) -> QCoro::Task<void> { co_await app.resumeRecovered(ride); },
          "resume an unfinished ride");
}

void WorkoutSetupState::finishPartial()
{
    if (!m_recovered || m_busy)
        return;
    start(
        [self = QPointer(this), ride = *m_recovered](AppModel &app) -> QCoro::Task<void> {
            QPointer<AppModel> guard(&app);
            // A ride has to be attached before it can be finished, so it is resumed first. It is
            // finished only if the session then has a core, which a refused resume does not give
            // it.
            co_await app.resumeRecovered(ride);
            if (guard && self && self->m_session && self->m_session->hasCore())
                co_await app.finishActive();
            if (!guard)
                co_return;
            // Read again rather than cleared, so the card stays when the ride is still unfinished.
            // This happens before start() releases m_busy, so the start buttons do not come on
            // between the two.
            auto left = co_await app.recoverableRide();
            if (self)
                self->setRecovered(std::move(left));
        },
        "finish an unfinished ride as it is");
}

void WorkoutSetupState::showPlan()
{
    if (m_app)
        m_app->setRoute(Route::plan);
}

QString WorkoutSetupState::recoveredSummary() const
{
    return m_recovered ? QString::fromStdString(recoverySummary(*m_recovered)) : QString();
}

QVariantList WorkoutSetupState::sessionsList() const
{
    QVariantList out;
    for (const auto &row : m_sessions) {
        const SessionFace face = sessionFace(row);
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(row.id)},
                               {QStringLiteral("title"), QString::fromStdString(row.title)},
                               {QStringLiteral("summary"), QString::fromStdString(face.summary)},
                               {QStringLiteral("ink"), QString::fromStdString(face.ink)},
                               {QStringLiteral("mono"), face.mono},
                               {QStringLiteral("startShown"), face.startShown}});
    }
    return out;
}

QString WorkoutSetupState::todayNote() const
{
    if (!m_sessions.empty())
        return {};
    return m_loaded ? QStringLiteral("No hay sesiones estructuradas para hoy.") : QStringLiteral("Cargando…");
}

QString WorkoutSetupState::errorText() const
{
    return m_session && m_session->errorText() ? QString::fromStdString(*m_session->errorText()) : QString();
}

std::string WorkoutSetupState::sessionSummary(const TodaySession &session)
{
    if (!session.program)
        return "Sin descargar: abre Plan con conexión";
    const auto duration = session.program->total_s ? session.program->total_s : session.duration_s;
    return design::Format::clock(duration) + " · " + std::to_string(session.program->steps.size()) + " pasos";
}

WorkoutSetupState::SessionFace WorkoutSetupState::sessionFace(const TodaySession &session)
{
    const bool ready = session.program.has_value();
    return {sessionSummary(session), ready ? "ink-100" : "atacama", ready, ready};
}

std::string WorkoutSetupState::recoverySummary(const store::RecoveredRide &ride)
{
    // One sample counts as one second: 754 samples read as 12 minutes 34 seconds.
    return ride.record.program.title + " · " + design::Format::clock(static_cast<double>(ride.samples.size())) +
           " registrados. Puedes reanudarla o guardarla como está.";
}

} // namespace taldo::app
