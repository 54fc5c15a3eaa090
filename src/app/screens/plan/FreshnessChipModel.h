#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/support/ReachabilityWatch.h"

namespace taldo::app {

// The freshness chips of a screen's server data: the account or connection
// state from the app model, then the fetch time given. Main thread.
class FreshnessChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    // When the shown data was fetched; invalid (or null) for none.
    Q_PROPERTY(QDateTime fetchedAt READ fetchedAt WRITE setFetchedAt NOTIFY fetchedAtChanged)
    // [{ text, tone }]
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)

public:
    explicit FreshnessChipModel(QObject *parent = nullptr);

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    QDateTime fetchedAt() const { return m_fetchedAt; }
    void setFetchedAt(const QDateTime &at);
    QVariantList chips() const;

signals:
    void appChanged();
    void fetchedAtChanged();
    void chipsChanged();

private:
    QPointer<AppModel> m_app;
    QDateTime m_fetchedAt;
    ReachabilityWatch m_online;
};

} // namespace taldo::app
