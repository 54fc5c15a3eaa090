#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/models/PlanModel.h"
#include "app/support/ReachabilityWatch.h"

#include <memory>
#include <stop_token>
#include <string>

namespace taldo::app {

// The plan screen: its tab, kept in the user default "taldo.plan.tab", the
// plan model it owns for as long as it is shown, whether "Actualizar" may
// pull, and the refreshes it starts. Main thread.
class PlanScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(taldo::app::PlanModel *plan READ plan NOTIFY appChanged)
    // As stored: "calendar" (the default), "tests", or any other text.
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    // 0 for the calendar, 1 for the tests, -1 for a text that is neither.
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY tabChanged)
    Q_PROPERTY(bool showsTests READ showsTests NOTIFY tabChanged)
    // The freshness chip, the progress and "Actualizar" show on the calendar tab only.
    Q_PROPERTY(bool showsCalendarTools READ showsCalendarTools NOTIFY tabChanged)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY canRefreshChanged)
    Q_PROPERTY(QDateTime fetchedAt READ fetchedAt NOTIFY fetchedAtChanged)
    // The id of the selected planned session when the plan holds it, else empty.
    Q_PROPERTY(QString selectedItemId READ selectedItemId NOTIFY selectionChanged)

public:
    static constexpr const char *tabKey = "taldo.plan.tab";

    explicit PlanScreenModel(QObject *parent = nullptr);
    ~PlanScreenModel() override;

    AppModel *app() const { return m_app; }
    // Builds the plan model and starts the first refresh.
    void setApp(AppModel *app);
    PlanModel *plan() const { return m_plan.get(); }
    QString tab() const { return m_tab; }
    void setTab(const QString &tab);
    int tabIndex() const;
    bool showsTests() const { return m_tab == QStringLiteral("tests"); }
    bool showsCalendarTools() const { return m_tab == QStringLiteral("calendar"); }
    bool canRefresh() const;
    QDateTime fetchedAt() const;
    QString selectedItemId() const { return m_selectedItemId; }

    // "Actualizar" and the month paging: a refresh that runs to its end.
    Q_INVOKABLE void refresh(bool force);
    Q_INVOKABLE void chooseTab(int index);

signals:
    void appChanged();
    void tabChanged();
    void canRefreshChanged();
    void fetchedAtChanged();
    void selectionChanged();

private:
    // The refresh tied to the athlete: a new athlete stops the previous one.
    void refreshForAthlete();
    // Notifies only when the shown session changes, so that a reload of the
    // plan keeps the pane (and its state) of the same session.
    void updateSelection();

    QPointer<AppModel> m_app;
    std::unique_ptr<PlanModel> m_plan;
    QString m_tab;
    QString m_selectedItemId;
    std::stop_source m_athleteRefresh;
    ReachabilityWatch m_online;
};

} // namespace taldo::app
