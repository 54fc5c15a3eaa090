/*
 * Connects the sync view to a SyncModel, which holds the snapshot, the queue rows and the message.
 * setApp() makes one model for each app it is given, and the getters read from it and pass its
 * data through SyncView and OutboxRow. A refresh run lives only while the screen is shown and has
 * an app, governed by the stop source in m_run. The buttons start separate detached tasks that
 * m_run does not stop.
 */
#include "app/screens/sync/SyncScreen.h"

#include "app/screens/sync/OutboxRow.h"
#include "app/screens/sync/SyncView.h"
#include "app/support/ViewValues.h"
#include "runtime/Tasks.h"
#include "sync/PullWorker.h"

namespace taldo::app {

SyncScreen::SyncScreen(QObject *parent) : QObject(parent) {}

// The run is detached and ends through its token; destroying the stop source alone would not ask
// it to.
SyncScreen::~SyncScreen()
{
    if (m_run)
        m_run->request_stop();
}

void SyncScreen::setApp(AppModel *app)
{
    if (m_app == app)
        return;
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    // The old run is asked to stop before the model it was started on is released below.
    if (m_run)
        m_run->request_stop();
    m_run.reset();
    m_app = app;
    m_sync.reset();
    if (m_app) {
        // From here on a set m_app implies a set m_sync. signedIn() and lockBanner() rely on this
        // when they test only the app. The reverse does not hold: an app destroyed elsewhere
        // clears the QPointer but leaves the model.
        m_sync = std::make_unique<SyncModel>(m_app->clock().wall());
        connect(m_sync.get(), &SyncModel::changed, this, &SyncScreen::viewChanged);
        // Another athlete means other data, so the run begins again instead of carrying on.
        connect(m_app, &AppModel::athleteIdChanged, this, &SyncScreen::restart);
        connect(m_app, &AppModel::authStateChanged, this, &SyncScreen::viewChanged);
    }
    emit appChanged();
    emit viewChanged();
    restart();
}

void SyncScreen::shown()
{
    m_shown = true;
    restart();
}

void SyncScreen::hidden()
{
    // Only the run ends here. The model stays, so its last rows are still there when the screen
    // returns.
    m_shown = false;
    if (m_run)
        m_run->request_stop();
    m_run.reset();
}

void SyncScreen::restart()
{
    // Stops the old run before looking at the conditions, so a call without an app or with the
    // screen hidden acts as a plain stop. Otherwise a new stop source is made, because one that
    // has been asked to stop cannot be reset.
    if (m_run)
        m_run->request_stop();
    m_run.reset();
    if (!m_app || !m_shown)
        return;
    m_run.emplace();
    runtime::detach(m_sync->run(*m_app, m_run->get_token()), "sync.refresh");
}

bool SyncScreen::online() const
{
    return SyncView::online(m_sync ? m_sync->snapshot() : std::nullopt, m_app && m_app->reachability().isOnline());
}

bool SyncScreen::signedIn() const
{
    // Without an app there is no one signed in. The model needs no test of its own, see setApp().
    if (!m_app)
        return false;
    return !std::holds_alternative<sync::SignedOut>(SyncView::shownAuth(m_sync->snapshot(), m_app->authState()));
}

QVariantMap SyncScreen::onlineChip() const { return chip(SyncView::onlineChip(online())); }

QString SyncScreen::lockBanner() const
{
    if (!m_app)
        return {};
    // No banner becomes an empty string.
    return qs(SyncView::lockBanner(SyncView::shownAuth(m_sync->snapshot(), m_app->authState())).value_or(""));
}

QString SyncScreen::messageText() const { return hasMessage() ? qs(m_sync->message()->text) : QString(); }
int SyncScreen::messageTone() const { return hasMessage() ? static_cast<int>(m_sync->message()->tone) : 0; }

bool SyncScreen::resumeShown() const
{
    return m_sync && SyncView::resumeShown(m_sync->hasBlocked(), m_sync->snapshot(), signedIn());
}

QString SyncScreen::emptyQueueText() const
{
    // Empty while there are active rows. Otherwise the text depends on whether a snapshot has been
    // read, so a queue not yet read can be told from an empty one.
    if (m_sync && !m_sync->active().empty())
        return {};
    return qs(SyncView::emptyQueueText(m_sync && m_sync->snapshot()));
}

// Callers must check m_sync first, since it is used here without a test.
QVariantList SyncScreen::rows(const std::vector<store::OutboxItem> &items) const
{
    QVariantList out;
    for (const auto &item : items) {
        // signedIn() is passed as `canRetry`: signed out, the retry button is hidden, while a row
        // whose id is in busy() keeps it but disabled.
        const auto f = OutboxRow::face(item, m_sync->now(), m_sync->busy().contains(item.id), signedIn(),
                                       m_sync->uploadedRide(item.id));
        // The id travels as text and comes back through retry(), exportFit() and reveal(), where
        // find() looks it up. A missing error is an invalid QVariant rather than an empty string.
        out.push_back(QVariantMap{{"id", qs(item.id.toString())},
                                  {"title", qs(f.title)},
                                  {"chip", chip(f.chip)},
                                  {"attempts", qs(f.attempts)},
                                  {"timing", qs(f.timing)},
                                  {"error", f.error ? QVariant(qs(*f.error)) : QVariant()},
                                  {"buttonLine", f.buttonLine},
                                  {"retryShown", f.retryShown},
                                  {"retryEnabled", f.retryEnabled},
                                  {"fitShown", f.fitShown},
                                  {"progress", f.progress},
                                  {"spoken", qs(f.spoken)}});
    }
    return out;
}

QVariantList SyncScreen::activeRows() const { return m_sync ? rows(m_sync->active()) : QVariantList(); }
QVariantList SyncScreen::doneRows() const { return m_sync ? rows(m_sync->done()) : QVariantList(); }

QVariantList SyncScreen::pullCells() const
{
    QVariantList out;
    // Every resource gets its cell even before there is a model, with "—" as its value.
    for (const auto name : sync::PullWorker::resources)
        out.push_back(QVariantMap{
            {"label", qs(SyncModel::resourceLabel(name))},
            {"value", qs(m_sync ? SyncView::pullValue(m_sync->snapshot(), name, m_sync->now()) : "—")}});
    return out;
}

int SyncScreen::pullColumns(double width) { return SyncView::pullColumns(width); }

void SyncScreen::syncNow()
{
    if (!m_app)
        return;
    // Holds the model and the app by QPointer, since setApp() can replace the model and the app
    // can be destroyed while the task is pending. It takes no stop token, so hiding the screen
    // does not cancel it.
    runtime::detach(
        [sync = QPointer<SyncModel>(m_sync.get()), app = QPointer<AppModel>(m_app)]() -> QCoro::Task<void> {
            if (sync && app)
                co_await sync->syncNow(*app);
        },
        "sync.now");
}

void SyncScreen::resumeBlocked()
{
    if (!m_app)
        return;
    runtime::detach(
        [sync = QPointer<SyncModel>(m_sync.get()), app = QPointer<AppModel>(m_app)]() -> QCoro::Task<void> {
            // The shared pointer keeps the worker alive through both waits, even if the app goes
            // away meanwhile.
            const std::shared_ptr<sync::OutboxWorker> worker = app ? app->outboxWorker() : nullptr;
            if (!worker)
                co_return;
            co_await worker->resumeBlocked();
            co_await worker->runOnce();
            // Comes last so that the rows show what the two worker steps left behind. The model
            // and the app are tested only now, because either may have gone during the waits.
            if (sync && app)
                co_await sync->refresh(*app);
        },
        "sync.resume");
}

void SyncScreen::showLogin()
{
    if (m_app)
        m_app->showLogin();
}

void SyncScreen::closeMessage()
{
    if (m_sync)
        m_sync->setMessage(std::nullopt);
}

// Searches the snapshot's `pending` list and returns a copy, which stays valid when the snapshot
// is replaced. Without a model, a snapshot or a match the result is empty and callers do nothing.
std::optional<store::OutboxItem> SyncScreen::find(const QString &id) const
{
    if (!m_sync || !m_sync->snapshot())
        return std::nullopt;
    for (const auto &item : m_sync->snapshot()->pending)
        if (item.id.toString() == id.toUpper().toStdString())
            return item;
    return std::nullopt;
}

void SyncScreen::retry(const QString &id)
{
    const auto item = find(id);
    if (!m_app || !item)
        return;
    // The task owns a copy of the item, because a refresh may replace the snapshot before the
    // retry finishes.
    runtime::detach(
        [sync = QPointer<SyncModel>(m_sync.get()), app = QPointer<AppModel>(m_app),
         item = *item]() -> QCoro::Task<void> {
            if (sync && app)
                co_await sync->retry(item, *app);
        },
        "sync.retry");
}

void SyncScreen::fileAction(const QString &id, bool exporting)
{
    const auto item = find(id);
    // Empty for an unknown id and for an item without a FIT file; both end the action here.
    const auto fit = item ? AppModel::fitURL(*item) : std::nullopt;
    if (!m_app || !fit)
        return;
    // The environment and the path are copied into the task, so the file work does not need the
    // app. The model is needed only to show the message.
    runtime::detach(
        [sync = QPointer<SyncModel>(m_sync.get()), env = m_app->environment(), fit = *fit,
         exporting]() -> QCoro::Task<void> {
            std::optional<BannerLine> message;
            if (exporting) {
                auto task = OutboxRow::exportFit(fit, env.chooseFile);
                message = co_await std::move(task);
            } else {
                auto task = OutboxRow::reveal(fit, env.sessionBus);
                message = co_await std::move(task);
            }
            // No message, as after a cancelled export or a file shown, leaves a banner already on
            // screen untouched.
            if (sync && message)
                sync->setMessage(std::move(message));
        },
        "sync.file");
}

void SyncScreen::exportFit(const QString &id) { fileAction(id, true); }
void SyncScreen::reveal(const QString &id) { fileAction(id, false); }

} // namespace taldo::app
