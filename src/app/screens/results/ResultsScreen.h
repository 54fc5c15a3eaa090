#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/models/ResultsModel.h"
#include "app/support/ReachabilityWatch.h"

#include <optional>
#include <stop_token>

namespace taldo::app {

// What the results screen shows and does, for its view: it owns the screen's
// results model, reloads it whenever the athlete or the selected ride
// changes (ending the previous load), and hands every text, tone and enabled
// state to the view as plain values. Main thread.
class ResultsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool recording READ recording WRITE setRecording NOTIFY viewChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY viewChanged)
    Q_PROPERTY(bool showsDetail READ showsDetail NOTIFY viewChanged)
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY viewChanged)
    Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY viewChanged)
    // The ride's detail: every part as a map; see the view for the keys.
    Q_PROPERTY(QVariantMap header READ header NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap summaryCard READ summaryCard NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap uploadCard READ uploadCard NOTIFY viewChanged)
    Q_PROPERTY(QVariantList complianceRows READ complianceRows NOTIFY viewChanged)
    Q_PROPERTY(QVariantList zoneRows READ zoneRows NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap laps READ laps NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap platform READ platform NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap testResult READ testResult NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap metabolicTrial READ metabolicTrial NOTIFY viewChanged)

public:
    explicit ResultsScreen(QObject *parent = nullptr);
    ~ResultsScreen() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    bool recording() const;
    void setRecording(bool recording);
    ResultsModel &results() { return m_results; }

    bool loaded() const { return m_results.loaded(); }
    bool showsDetail() const { return m_results.record().has_value(); }
    bool emptyShown() const { return m_results.loaded() && m_results.history().empty() && !showsDetail(); }
    QVariantList historyRows() const;
    QVariantMap header() const;
    QVariantMap summaryCard() const;
    QVariantMap uploadCard() const;
    QVariantList complianceRows() const;
    QVariantList zoneRows() const;
    QVariantMap laps() const;
    QVariantMap platform() const;
    QVariantMap testResult() const;
    QVariantMap metabolicTrial() const;

    // The screen appears (a load starts) or goes away (polling ends).
    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();
    Q_INVOKABLE void select(const QString &rideId);
    Q_INVOKABLE void back();
    Q_INVOKABLE void goTrain();
    Q_INVOKABLE void save();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void exportFit();
    Q_INVOKABLE void askDiscard();
    Q_INVOKABLE void cancelDiscard();
    Q_INVOKABLE void discard();
    Q_INVOKABLE void registerTest();
    Q_INVOKABLE void previewProfile();
    Q_INVOKABLE void saveProfile();
    // The width of a zone's bar in an area `areaWidth` wide.
    Q_INVOKABLE static double zoneBarWidth(double fraction, double areaWidth);

signals:
    void appChanged();
    void viewChanged();
    // An outcome was put in the upload card's line, the same text again too:
    // the view brings the line into view.
    void told();

private:
    void reload();
    // Starts a command of the results model; it runs to its end even when
    // the screen goes away.
    void command(QCoro::Task<void> (ResultsModel::*operation)(AppModel &), const char *name);
    bool online() const;
    bool signedOut() const;

    QPointer<AppModel> m_app;
    // The online flag and everything drawn from it follow the network.
    ReachabilityWatch m_online;
    ResultsModel m_results;
    std::optional<std::stop_source> m_load;
    std::optional<bool> m_recording;
    bool m_shown = false;
};

} // namespace taldo::app
