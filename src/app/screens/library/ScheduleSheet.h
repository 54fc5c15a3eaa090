#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QtQml/qqmlregistration.h>

#include "app/screens/library/OperationCounter.h"
#include "core/structure/LibraryWorkout.h"

#include <optional>
#include <string>

namespace taldo::app {

class AppModel;

// The sheet that puts a library workout on a day of the athlete's
// calendar: the day (tomorrow at first; today at the earliest), the request
// and its outcome. A request runs to its end in the app model even when the
// sheet closes first. Main thread.
class ScheduleSheet : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScheduleSheetModel)
    QML_UNCREATABLE("made by the library screen")

    Q_PROPERTY(QString workoutName READ workoutName CONSTANT)
    // "yyyy-MM-dd".
    Q_PROPERTY(QString day READ day WRITE setDay NOTIFY dayChanged)
    Q_PROPERTY(QString minimumDay READ minimumDay CONSTANT)
    Q_PROPERTY(QString queued READ queuedText NOTIFY queuedChanged)
    Q_PROPERTY(bool hasQueued READ hasQueued NOTIFY queuedChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool signedOut READ signedOut NOTIFY signedOutChanged)
    Q_PROPERTY(bool canSchedule READ canSchedule NOTIFY canScheduleChanged)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString signInText READ signInText CONSTANT)

public:
    static constexpr std::string_view noteText =
        "Las rampas se envían a TALDO como escalones de 15 s; al entrenar desde aquí se usan rampas continuas.";

    // Today and tomorrow from the app model's clock, in the local time zone.
    // Its request counts among the screen's `running` operations.
    ScheduleSheet(AppModel &app, core::LibraryWorkout workout, OperationCounter running = {}, QObject *parent = nullptr);

    const core::LibraryWorkout &workout() const { return m_workout; }
    QString workoutName() const;
    QString day() const { return m_day; }
    void setDay(const QString &day);
    QString minimumDay() const { return m_minimumDay; }
    const std::optional<std::string> &queued() const { return m_queued; }
    QString queuedText() const;
    bool hasQueued() const { return m_queued.has_value(); }
    const std::optional<std::string> &error() const { return m_error; }
    QString errorText() const;
    bool busy() const { return m_busy; }
    bool signedOut() const;
    bool canSchedule() const { return !m_busy && !signedOut(); }
    QString note() const;
    QString signInText() const;

    // The chosen day at the time of day the sheet opened, in the local zone.
    core::Instant date() const;

    // Starts a request unless one runs; its outcome lands in queued or error.
    Q_INVOKABLE void schedule();
    // "Listo" and "Cancelar".
    Q_INVOKABLE void close();
    // "Ver en Sincronización": closes and shows the sync screen.
    Q_INVOKABLE void showSync();

signals:
    void dayChanged();
    void queuedChanged();
    void errorChanged();
    void busyChanged();
    void signedOutChanged();
    void canScheduleChanged();
    void closeRequested();

private:
    void setBusy(bool busy);

    QPointer<AppModel> m_app;
    OperationCounter m_running;
    core::LibraryWorkout m_workout;
    QString m_day;
    QString m_minimumDay;
    QTime m_timeOfDay;
    std::optional<std::string> m_queued;
    std::optional<std::string> m_error;
    bool m_busy = false;
};

} // namespace taldo::app
