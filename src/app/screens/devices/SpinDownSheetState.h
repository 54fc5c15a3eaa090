#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/screens/devices/DevicesViewState.h"

namespace taldo::app {

// The spin-down sheet's state, read from the screen's devices model: the
// ride banner, the trainer's answer, the status it reports, and whether the
// start button may be pressed. Opening the sheet clears an earlier
// spin-down. Main thread.
class SpinDownSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::DevicesViewState *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool rideBanner READ rideBanner NOTIFY changed)
    Q_PROPERTY(QString answerText READ answerText NOTIFY changed)
    Q_PROPERTY(int answerTone READ answerTone NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(int statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY changed)
    // title, instructions, ride, close, start.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit SpinDownSheetState(QObject *parent = nullptr);

    DevicesViewState *view() const { return m_view; }
    void setView(DevicesViewState *view);
    bool rideBanner() const;
    // Empty until the trainer's answer (or its absence) is known.
    QString answerText() const;
    int answerTone() const;
    // Empty while the trainer has reported no spin-down status.
    QString statusText() const;
    int statusTone() const;
    bool sending() const;
    bool startEnabled() const;
    static QVariantMap texts();

    // The sheet appeared.
    Q_INVOKABLE void open();
    // "Iniciar spin-down".
    Q_INVOKABLE void start();

signals:
    void viewChanged();
    void changed();

private:
    DevicesModel *model() const { return m_view ? m_view->devices() : nullptr; }

    QPointer<DevicesViewState> m_view;
};

} // namespace taldo::app
