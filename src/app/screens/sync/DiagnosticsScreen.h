#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/screens/sync/DiagnosticsView.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

namespace taldo::app {

// What the diagnostics screen shows and does, for its view: the contract
// check and the sync facts read when it comes into view, the latency table
// redrawn every second while a ride is attached, and the log export. Main
// thread.
class DiagnosticsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    // Null follows the ride host; a test may set it.
    Q_PROPERTY(QVariant recording READ recordingValue WRITE setRecording NOTIFY viewChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString build READ build CONSTANT)
    Q_PROPERTY(QString commit READ commit CONSTANT)
    Q_PROPERTY(bool simulated READ simulated NOTIFY appChanged)
    Q_PROPERTY(QString localContract READ localContract CONSTANT)
    Q_PROPERTY(QString serverHash READ serverHash NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap contractChip READ contractChip NOTIFY viewChanged)
    Q_PROPERTY(QVariantList syncRows READ syncRows NOTIFY viewChanged)
    Q_PROPERTY(bool latencyShown READ latencyShown NOTIFY viewChanged)
    Q_PROPERTY(QVariantList latencyRows READ latencyRows NOTIFY viewChanged)
    Q_PROPERTY(QString exportTitle READ exportTitle NOTIFY viewChanged)
    Q_PROPERTY(bool exportEnabled READ exportEnabled NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap logNote READ logNote NOTIFY viewChanged)

public:
    explicit DiagnosticsScreen(QObject *parent = nullptr);
    ~DiagnosticsScreen() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    bool recording() const;
    QVariant recordingValue() const { return m_recording ? QVariant(*m_recording) : QVariant(); }
    void setRecording(const QVariant &recording);

    QString version() const;
    QString build() const;
    QString commit() const;
    bool simulated() const { return m_app && m_app->isSimulated(); }
    QString localContract() const;
    QString serverHash() const;
    QVariantMap contractChip() const;
    QVariantList syncRows() const;
    bool latencyShown() const { return m_app && m_app->host().latencyMeter() != nullptr; }
    QVariantList latencyRows() const;
    QString exportTitle() const { return m_exporting ? QStringLiteral("Exportando…") : QStringLiteral("Exportar log"); }
    bool exportEnabled() const { return !m_exporting && !recording(); }
    QVariantMap logNote() const;

    const DiagnosticsView::Contract &contract() const { return m_contract; }
    const std::optional<sync::SyncStatusSnapshot> &snapshot() const { return m_snapshot; }

    // The screen comes into view: contract check and sync facts side by side.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();
    Q_INVOKABLE void checkContract();
    Q_INVOKABLE void exportLog();

signals:
    void appChanged();
    void viewChanged();

private:
    void followLatency();

    QPointer<AppModel> m_app;
    std::optional<bool> m_recording;
    DiagnosticsView::Contract m_contract;
    std::optional<sync::SyncStatusSnapshot> m_snapshot;
    std::map<session::LatencyMeter::Stage, session::LatencyStats> m_latency;
    bool m_exporting = false;
    std::optional<std::filesystem::path> m_exportedTo;
    bool m_shown = false;
    std::optional<std::stop_source> m_task;
    std::optional<std::stop_source> m_latencyTask;
};

} // namespace taldo::app
