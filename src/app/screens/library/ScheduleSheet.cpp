/*
 * Holds the chosen day and runs the request that schedules the workout on it. schedule() marks the
 * sheet busy, copies what the request needs and awaits the app model; the outcome then lands in
 * the queued text or the error before busy is cleared. The sheet and the app model can both go
 * away meanwhile, so the task holds them through QPointer.
 */
#include "app/screens/library/ScheduleSheet.h"

#include "app/models/AppModel.h"
#include "runtime/Tasks.h"

#include <QDateTime>
#include <QTimeZone>

namespace taldo::app {

namespace {

QDateTime localTime(core::Instant instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.unixMilliseconds(), QTimeZone::systemTimeZone());
}

} // namespace

ScheduleSheet::ScheduleSheet(AppModel &app, core::LibraryWorkout workout, OperationCounter running, QObject *parent)
    : QObject(parent), m_app(&app), m_running(std::move(running)), m_workout(std::move(workout))
{
    const QDateTime now = localTime(app.clock().wall());
    const QDateTime tomorrow = now.addDays(1);
    m_minimumDay = now.date().toString(Qt::ISODate);
    m_day = (tomorrow.isValid() ? tomorrow : now).date().toString(Qt::ISODate);
    m_timeOfDay = now.time();
    // canSchedule() depends on signedOut(), so a change of the auth state has to announce both.
    connect(&app, &AppModel::authStateChanged, this, [this] {
        emit signedOutChanged();
        emit canScheduleChanged();
    });
}

QString ScheduleSheet::workoutName() const { return QString::fromStdString(m_workout.name); }

void ScheduleSheet::setDay(const QString &day)
{
    const QDate parsed = QDate::fromString(day, Qt::ISODate);
    // Zero-padded year-month-day text sorts in date order ("09" before "10"), so comparing strings
    // is enough for the lower limit.
    if (!parsed.isValid() || day == m_day || day < m_minimumDay)
        return;
    m_day = day;
    emit dayChanged();
}

QString ScheduleSheet::queuedText() const { return m_queued ? QString::fromStdString(*m_queued) : QString(); }
QString ScheduleSheet::errorText() const { return m_error ? QString::fromStdString(*m_error) : QString(); }

bool ScheduleSheet::signedOut() const
{
    // A missing app model counts as signed out, which also makes canSchedule() false.
    return !m_app || std::holds_alternative<sync::SignedOut>(m_app->authState());
}

QString ScheduleSheet::note() const { return QString::fromUtf8(noteText.data(), static_cast<qsizetype>(noteText.size())); }
QString ScheduleSheet::signInText() const
{
    const auto text = LibraryScheduling::signedOutText;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

core::Instant ScheduleSheet::date() const
{
    // Combining date and time in the zone keeps the hour on the clock the same across a clock
    // change, which adding whole days in milliseconds would not.
    const QDateTime chosen(QDate::fromString(m_day, Qt::ISODate), m_timeOfDay, QTimeZone::systemTimeZone());
    return core::Instant::fromUnixMilliseconds(chosen.toMSecsSinceEpoch());
}

void ScheduleSheet::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit canScheduleChanged();
}

void ScheduleSheet::schedule()
{
    if (!canSchedule())
        return;
    // Set before the task starts, so a second call is refused and a request that ends at once
    // still leaves busy off.
    setBusy(true);
    // The body never uses op: holding it keeps the operation counted until the closure is
    // destroyed.
    runtime::detach(
        [op = m_running.start(), self = QPointer<ScheduleSheet>(this), app = m_app, workout = m_workout,
         date = date()]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            auto task = app->scheduleWorkout(workout, date);
            const auto result = co_await std::move(task);
            // The sheet may have been destroyed during the await; self must not be used before
            // this check.
            if (!self)
                co_return;
            if (const auto *text = std::get_if<std::string>(&result)) {
                self->m_queued = *text;
                self->m_error.reset();
                emit self->queuedChanged();
            } else {
                self->m_error = std::get<AppModel::ScheduleFailure>(result).message;
            }
            // Emitted for both outcomes, because a success clears an earlier error.
            emit self->errorChanged();
            self->setBusy(false);
        },
        "library scheduling");
}

void ScheduleSheet::close() { emit closeRequested(); }

void ScheduleSheet::showSync()
{
    emit closeRequested();
    if (m_app)
        m_app->setRoute(Route::sync);
}

} // namespace taldo::app
