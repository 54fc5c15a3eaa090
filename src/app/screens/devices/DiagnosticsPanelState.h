#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/screens/devices/DevicesViewState.h"
#include "ble/BleTrace.h"
#include "session/DiagnosticsReport.h"

#include <optional>
#include <stop_token>
#include <vector>

namespace taldo::app {

// The diagnostics panel's state: while open, it reads the Bluetooth trace
// once a second and words it with the latest values; the copy button puts
// the diagnostics report on the clipboard and reads "Copiado" for 2 s.
// Reads only, never changes a device or a setting. Main thread.
class DiagnosticsPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::DevicesViewState *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString toggleTitle READ toggleTitle NOTIFY openChanged)
    Q_PROPERTY(QString copyTitle READ copyTitle NOTIFY copiedChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit DiagnosticsPanelState(QObject *parent = nullptr);
    ~DiagnosticsPanelState() override;

    DevicesViewState *view() const { return m_view; }
    void setView(DevicesViewState *view);
    bool isOpen() const { return m_open; }
    QString toggleTitle() const;
    QString copyTitle() const;
    bool copied() const { return m_copied; }
    QString text() const { return m_text; }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void copy();

    // The devices of the report: every slot with a device, in slot order.
    std::vector<session::DiagnosticsReport::Device> reportDevices() const;

signals:
    void viewChanged();
    void openChanged();
    void copiedChanged();
    void textChanged();

private:
    void setCopied(bool copied);
    void render();

    QPointer<DevicesViewState> m_view;
    bool m_open = false;
    bool m_copied = false;
    std::optional<std::vector<ble::BleTrace>> m_trace;
    QString m_text;
    std::optional<std::stop_source> m_timeline;
    std::optional<std::stop_source> m_copyReset;
};

} // namespace taldo::app
