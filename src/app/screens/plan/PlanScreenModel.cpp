/*
 * Runs the plan screen: setApp builds the plan model, restores the stored tab, connects the
 * signals and starts the first refresh. Refreshes run as detached tasks of two kinds: refresh()
 * passes no stop token, while refreshForAthlete() passes one that the next athlete change or the
 * destructor triggers.
 */
#include "app/screens/plan/PlanScreenModel.h"

#include "runtime/Tasks.h"

#include <QSettings>

namespace taldo::app {

PlanScreenModel::PlanScreenModel(QObject *parent) : QObject(parent) {}

PlanScreenModel::~PlanScreenModel() { m_athleteRefresh.request_stop(); }

void PlanScreenModel::setApp(AppModel *app)
{
    // Null is ignored, and so is a second app while the first is held, so the plan model is not
    // replaced under the views bound to it.
    if (app == m_app || !app || m_app)
        return;
    m_app = app;
    m_plan = std::make_unique<PlanModel>(app->clock().wall());
    m_tab = app->userDefaults().value(QString::fromLatin1(tabKey), QStringLiteral("calendar")).toString();

    connect(app, &AppModel::authStateChanged, this, &PlanScreenModel::canRefreshChanged);
    connect(app, &AppModel::athleteIdChanged, this, &PlanScreenModel::refreshForAthlete);
    m_online.watch(app->onlineChanges(), this, [this](bool) { emit canRefreshChanged(); });
    connect(m_plan.get(), &PlanModel::fetchedAtChanged, this, &PlanScreenModel::fetchedAtChanged);
    connect(m_plan.get(), &PlanModel::selectedIdChanged, this, &PlanScreenModel::updateSelection);
    connect(m_plan.get(), &PlanModel::plannedChanged, this, &PlanScreenModel::updateSelection);

    emit appChanged();
    emit tabChanged();
    emit canRefreshChanged();
    // Comes last, once the plan's signals are connected, so that what this refresh brings is
    // heard.
    refreshForAthlete();
}

void PlanScreenModel::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    // Before an app is set the tab is kept in memory only, and setApp then replaces it with the
    // stored one.
    if (m_app)
        m_app->userDefaults().setValue(QString::fromLatin1(tabKey), tab);
    emit tabChanged();
}

int PlanScreenModel::tabIndex() const
{
    if (m_tab == QStringLiteral("calendar"))
        return 0;
    if (m_tab == QStringLiteral("tests"))
        return 1;
    return -1;
}

void PlanScreenModel::chooseTab(int index)
{
    // Any other index, such as the -1 that tabIndex() gives for an unknown text, leaves the tab as
    // it is.
    if (index == 0)
        setTab(QStringLiteral("calendar"));
    else if (index == 1)
        setTab(QStringLiteral("tests"));
}

bool PlanScreenModel::canRefresh() const
{
    return m_app && m_app->reachability().isOnline() && !std::holds_alternative<sync::SignedOut>(m_app->authState());
}

QDateTime PlanScreenModel::fetchedAt() const
{
    if (!m_plan || !m_plan->fetchedAt())
        return {};
    return QDateTime::fromMSecsSinceEpoch(m_plan->fetchedAt()->unixMilliseconds());
}

void PlanScreenModel::updateSelection()
{
    const auto *selected = m_plan ? m_plan->selected() : nullptr;
    const QString id = selected ? QString::fromStdString(selected->id) : QString();
    if (id == m_selectedItemId)
        return;
    m_selectedItemId = id;
    emit selectionChanged();
}

void PlanScreenModel::refresh(bool force)
{
    if (!m_app || !m_plan)
        return;
    runtime::detach(
        [app = QPointer(m_app), plan = QPointer(m_plan.get()), force]() -> QCoro::Task<void> {
            // The task holds weak pointers and so keeps neither the app nor the plan alive; if one
            // is gone when it starts, it ends at once.
            if (!app || !plan)
                co_return;
            auto task = plan->refresh(*app, force);
            co_await std::move(task);
        },
        "plan refresh");
}

void PlanScreenModel::refreshForAthlete()
{
    m_athleteRefresh.request_stop();
    // A stop request cannot be taken back, so each run needs a new source; with the old one the
    // new refresh would start already stopped.
    m_athleteRefresh = std::stop_source();
    if (!m_app || !m_plan)
        return;
    runtime::detach(
        [app = QPointer(m_app), plan = QPointer(m_plan.get()), stop = m_athleteRefresh.get_token()]()
            -> QCoro::Task<void> {
            if (!app || !plan)
                co_return;
            auto task = plan->refresh(*app, false, stop);
            co_await std::move(task);
        },
        "plan refresh for the athlete");
}

} // namespace taldo::app
