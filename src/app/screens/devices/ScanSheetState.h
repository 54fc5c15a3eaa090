#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/screens/devices/DevicesViewState.h"
#include "core/support/Uuid.h"

#include <optional>

namespace taldo::app {

// The scan sheet's state: the scan it started when it opened, what that scan
// found (strongest first) and the pick. Closing the sheet, however it
// happens, ends the scan. Main thread.
class ScanSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::DevicesViewState *view READ view WRITE setView NOTIFY viewChanged)
    // The slot id being filled.
    Q_PROPERTY(QString slot READ slot WRITE setSlot NOTIFY slotChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY slotChanged)
    Q_PROPERTY(QString bluetoothText READ bluetoothText NOTIFY resultsChanged)
    // { id, name, goveeLine, rssi, rssiText }, strongest first.
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    // searching, cancel, pick.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit ScanSheetState(QObject *parent = nullptr);
    ~ScanSheetState() override;

    DevicesViewState *view() const { return m_view; }
    void setView(DevicesViewState *view);
    QString slot() const { return m_slot; }
    void setSlot(const QString &slot);
    QString heading() const;
    QString bluetoothText() const;
    QVariantList results() const;
    static QVariantMap texts();
    const std::optional<core::Uuid> &scanID() const { return m_scanID; }

    // The sheet appeared: starts the scan.
    Q_INVOKABLE void open();
    // "Elegir" on an entry: picks it (when the scan has started); the view then closes.
    Q_INVOKABLE void pick(const QString &id);
    // The sheet went away: ends the scan.
    Q_INVOKABLE void close();

signals:
    void viewChanged();
    void slotChanged();
    void resultsChanged();

private:
    QPointer<DevicesViewState> m_view;
    QString m_slot;
    std::optional<core::Uuid> m_scanID;
    bool m_closed = false;
};

} // namespace taldo::app
