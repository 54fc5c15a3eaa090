#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/screens/devices/RoomTempCommitter.h"
#include "app/screens/workout/WorkoutViewState.h"
#include "app/support/TrainingPreferences.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace taldo::app {

// "Ajustes de entrenamiento", the popover of a running ride: every change
// applies at once to the ride screen's preferences and is saved in the
// background; the power source, Power Match and sound reach the ride at
// once, the room temperature when it is committed, and the other settings
// from the next ride. Main thread.
class RideSettingsSheet : public QObject, public RoomTempCommitter {
    Q_OBJECT
    QML_NAMED_ELEMENT(RideSettingsSheetState)

    Q_PROPERTY(taldo::app::WorkoutViewState *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(int powerSource READ powerSource WRITE setPowerSource NOTIFY prefsChanged)
    Q_PROPERTY(bool powerMatch READ powerMatch WRITE setPowerMatch NOTIFY prefsChanged)
    Q_PROPERTY(bool audio READ audio WRITE setAudio NOTIFY prefsChanged)
    Q_PROPERTY(int pausePolicy READ pausePolicy WRITE setPausePolicy NOTIFY prefsChanged)
    Q_PROPERTY(int dropPolicy READ dropPolicy WRITE setDropPolicy NOTIFY prefsChanged)
    Q_PROPERTY(int maxEffortMode READ maxEffortMode WRITE setMaxEffortMode NOTIFY prefsChanged)
    Q_PROPERTY(QString valueLabel READ valueLabel NOTIFY prefsChanged)
    Q_PROPERTY(QVariant roomTemp READ roomTemp NOTIFY prefsChanged)
    Q_PROPERTY(bool powerMatchShown READ powerMatchShown NOTIFY rideChanged)
    Q_PROPERTY(QString powerMatchLabel READ powerMatchLabel NOTIFY rideChanged)
    Q_PROPERTY(QStringList powerSources READ powerSources CONSTANT)
    Q_PROPERTY(QStringList pausePolicies READ pausePolicies CONSTANT)
    Q_PROPERTY(QStringList dropPolicies READ dropPolicies CONSTANT)
    Q_PROPERTY(QStringList maxEffortModes READ maxEffortModes CONSTANT)
    Q_PROPERTY(QString powerMatchNote READ powerMatchNoteText CONSTANT)
    Q_PROPERTY(QString closingNote READ closingNoteText CONSTANT)

public:
    static constexpr std::string_view powerMatchNote =
        "En ERG, TALDO corrige el objetivo que envía al revavez para que el medidor (no el revavez) marque el "
        "objetivo del paso: promedio de 3 s, corrección de hasta ±15 % o ±40 W. Si el medidor se corta, vuelve al "
        "ERG normal del revavez. Se graban ambas potencias; la fuente de potencia elegida es la que cuenta para TSS "
        "y NP.";
    static constexpr std::string_view closingNote =
        "La política de pausa, la caída del sensor y los esfuerzos máximos se aplican desde la próxima sesión. "
        "Los atajos se cambian en Ajustes.";

    explicit RideSettingsSheet(QObject *parent = nullptr);

    WorkoutViewState *view() const { return m_view; }
    void setView(WorkoutViewState *view);

    int powerSource() const;
    void setPowerSource(int index);
    bool powerMatch() const;
    void setPowerMatch(bool on);
    bool audio() const;
    void setAudio(bool on);
    int pausePolicy() const;
    void setPausePolicy(int index);
    int dropPolicy() const;
    void setDropPolicy(int index);
    int maxEffortMode() const;
    void setMaxEffortMode(int index);
    // The stepper: ±5 on the stored value, kept within 0 to 100.
    Q_INVOKABLE void stepMaxEffort(int direction);
    QString valueLabel() const;
    QVariant roomTemp() const;
    bool powerMatchShown() const;
    QString powerMatchLabel() const;
    QStringList powerSources() const;
    QStringList pausePolicies() const;
    QStringList dropPolicies() const;
    QStringList maxEffortModes() const;
    QString powerMatchNoteText() const { return QString::fromUtf8(powerMatchNote.data(), qsizetype(powerMatchNote.size())); }
    QString closingNoteText() const { return QString::fromUtf8(closingNote.data(), qsizetype(closingNote.size())); }

    // "Valor: " and the value truncated to a whole number, then " %".
    static std::string valueText(double value);
    static double stepped(double value, int direction);

    // The typed room temperature: refused when it is no temperature; else
    // it reaches the ride, and the stored row is written when it differs.
    QCoro::Task<bool> commitRoomTemp(std::string text) override;
    QCoro::Task<void> setRoomTemp(std::optional<double> celsius);

signals:
    void viewChanged();
    void prefsChanged();
    void rideChanged();

private:
    const TrainingPreferences &prefs() const;
    void change(const std::function<void(TrainingPreferences &)> &edit);

    QPointer<WorkoutViewState> m_view;
    QMetaObject::Connection m_prefsLink;
    QMetaObject::Connection m_rideLink;
};

} // namespace taldo::app
