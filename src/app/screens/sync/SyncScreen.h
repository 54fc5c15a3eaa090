#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/models/SyncModel.h"
#include "app/screens/sync/SyncView.h"

#include <memory>
#include <optional>
#include <stop_token>

namespace taldo::app {

// What the sync screen shows and does, for its view: it owns the screen's
// sync model, keeps it refreshing while shown (restarting on a change of
// athlete) and hands every text, tone and enabled state to the view as
// plain values. Main thread.
class SyncScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QVariantMap onlineChip READ onlineChip NOTIFY viewChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY viewChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY viewChanged)
    // "Sincronizar ahora" and the spinner before it.
    Q_PROPERTY(bool syncShown READ syncShown NOTIFY viewChanged)
    Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY viewChanged)
    Q_PROPERTY(bool spinnerShown READ spinnerShown NOTIFY viewChanged)
    // The card that offers a guest to sign in.
    Q_PROPERTY(bool guestShown READ guestShown NOTIFY viewChanged)
    // Empty unless the shown account is locked.
    Q_PROPERTY(QString lockBanner READ lockBanner NOTIFY viewChanged)
    Q_PROPERTY(bool lockShown READ lockShown NOTIFY viewChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY viewChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY viewChanged)
    Q_PROPERTY(int messageTone READ messageTone NOTIFY viewChanged)
    Q_PROPERTY(bool resumeShown READ resumeShown NOTIFY viewChanged)
    // Empty while the queue has items.
    Q_PROPERTY(QString emptyQueueText READ emptyQueueText NOTIFY viewChanged)
    Q_PROPERTY(bool emptyQueueShown READ emptyQueueShown NOTIFY viewChanged)
    // One map per outbox item: id, title, chip, attempts, timing, error,
    // buttonLine, retryShown, retryEnabled, fitShown, progress.
    Q_PROPERTY(QVariantList activeRows READ activeRows NOTIFY viewChanged)
    Q_PROPERTY(QVariantList doneRows READ doneRows NOTIFY viewChanged)
    Q_PROPERTY(bool doneShown READ doneShown NOTIFY viewChanged)
    // One {label, value} per pulled resource.
    Q_PROPERTY(QVariantList pullCells READ pullCells NOTIFY viewChanged)

public:
    explicit SyncScreen(QObject *parent = nullptr);
    ~SyncScreen() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    SyncModel *model() const { return m_sync.get(); }

    QVariantMap onlineChip() const;
    bool signedIn() const;
    bool syncing() const { return m_sync && m_sync->syncing(); }
    bool syncShown() const { return syncButton().shown; }
    bool syncEnabled() const { return syncButton().enabled; }
    bool spinnerShown() const { return syncButton().spinner; }
    bool guestShown() const { return !signedIn(); }
    QString lockBanner() const;
    bool lockShown() const { return !lockBanner().isEmpty(); }
    bool hasMessage() const { return m_sync && m_sync->message(); }
    QString messageText() const;
    int messageTone() const;
    bool resumeShown() const;
    QString emptyQueueText() const;
    bool emptyQueueShown() const { return !emptyQueueText().isEmpty(); }
    QVariantList activeRows() const;
    QVariantList doneRows() const;
    bool doneShown() const { return m_sync && !m_sync->done().empty(); }
    QVariantList pullCells() const;

    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void resumeBlocked();
    Q_INVOKABLE void showLogin();
    Q_INVOKABLE void closeMessage();
    Q_INVOKABLE void retry(const QString &id);
    Q_INVOKABLE void exportFit(const QString &id);
    Q_INVOKABLE void reveal(const QString &id);
    Q_INVOKABLE static int pullColumns(double width);

signals:
    void appChanged();
    void viewChanged();

private:
    void restart();
    bool online() const;
    SyncView::SyncButton syncButton() const { return SyncView::syncButton(signedIn(), syncing(), online()); }
    std::optional<store::OutboxItem> find(const QString &id) const;
    QVariantList rows(const std::vector<store::OutboxItem> &items) const;
    // Runs a row's file action and shows its message.
    void fileAction(const QString &id, bool exporting);

    QPointer<AppModel> m_app;
    std::unique_ptr<SyncModel> m_sync;
    std::optional<std::stop_source> m_run;
    bool m_shown = false;
};

} // namespace taldo::app
