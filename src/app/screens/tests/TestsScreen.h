#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/models/TestsModel.h"
#include "app/screens/tests/ScheduleTarget.h"
#include "app/support/ReachabilityWatch.h"

#include <optional>
#include <stop_token>

namespace taldo::app {

// What the tests screen shows and does, for its view: it owns the screen's
// tests model, refreshes it when shown and whenever the athlete changes,
// keeps the scheduling target of the open sheet and hands the cards their
// texts and enabled states. Main thread.
class TestsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QVariantList freshness READ freshness NOTIFY viewChanged)
    Q_PROPERTY(QVariant hint READ hint NOTIFY viewChanged)
    Q_PROPERTY(bool online READ online NOTIFY viewChanged)
    Q_PROPERTY(QVariant message READ message NOTIFY viewChanged)
    Q_PROPERTY(int messageTone READ messageTone NOTIFY viewChanged)
    Q_PROPERTY(QVariantList testCards READ testCards NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap metabolicCard READ metabolicCard NOTIFY viewChanged)
    Q_PROPERTY(bool emptyCatalogue READ emptyCatalogue NOTIFY viewChanged)
    Q_PROPERTY(bool scheduling READ scheduling NOTIFY schedulingChanged)
    Q_PROPERTY(QVariantMap sheet READ sheet NOTIFY schedulingChanged)
    Q_PROPERTY(QString today READ today NOTIFY viewChanged)

public:
    explicit TestsScreen(QObject *parent = nullptr);
    ~TestsScreen() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    TestsModel &tests() { return m_tests; }
    const std::optional<ScheduleTarget> &target() const { return m_target; }

    QVariantList freshness() const;
    QVariant hint() const;
    bool online() const;
    QVariant message() const;
    int messageTone() const;
    QVariantList testCards() const;
    QVariantMap metabolicCard() const;
    bool emptyCatalogue() const;
    bool scheduling() const { return m_target.has_value(); }
    QVariantMap sheet() const;
    QString today() const;

    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();
    Q_INVOKABLE void closeMessage();
    Q_INVOKABLE void openSchedule(const QString &protocolId);
    Q_INVOKABLE void openScheduleMetabolic();
    Q_INVOKABLE void closeSheet();
    // The sheet's "Programar" with the picked day, "yyyy-MM-dd"; closes it.
    Q_INVOKABLE void scheduleOn(const QString &day);
    Q_INVOKABLE void doNow(const QString &protocolId);
    Q_INVOKABLE void doVisit(const QString &plannedId);
    Q_INVOKABLE void goLibrary();
    // Columns and cell width of the grid at a width: { columns, cellWidth }.
    Q_INVOKABLE static QVariantMap grid(double width);

signals:
    void appChanged();
    void viewChanged();
    void schedulingChanged();

private:
    void refresh();
    bool signedOut() const;

    QPointer<AppModel> m_app;
    // The online flag and everything drawn from it follow the network.
    ReachabilityWatch m_online;
    TestsModel m_tests;
    std::optional<ScheduleTarget> m_target;
    std::optional<std::stop_source> m_refresh;
    bool m_shown = false;
};

} // namespace taldo::app
