/*
 * Runs the pulls that bring server data into the local store: a first pull that checks the account
 * beforehand, background pulls on request, and a timer that asks for one every 900 seconds. Each
 * runs detached with its own stop token and a QPointer to the model, and looks at both after
 * waiting. Background pulls share one slot, a start time for the debounce and one remembered
 * reason for a rerun. An identity failure is turned into a token refresh, a locked banner or an
 * expired session, depending on its status.
 */
#include "app/models/AppModel.h"

#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QDateTime>
#include <QPointer>

namespace taldo::app {

namespace {

using namespace std::chrono_literals;

constexpr auto pullPeriod = 900s;
constexpr auto pullDebounce = 60s;
constexpr std::string_view pullLockedBanner = "Cuenta bloqueada: la app sigue funcionando en local.";

long long count(std::size_t n) { return static_cast<long long>(n); }

} // namespace

// Gives the range from 14 days back to 28 days ahead as ISO days: on 15 June it is 1 June to 13
// July. The day is the local one, since QDateTime reads the milliseconds in local time. A bound
// that is not a valid date falls back to today.
std::pair<std::string, std::string> AppModel::calendarRange(core::Instant today)
{
    const QDate day =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(today.unixSeconds() * 1000))).date();
    auto text = [](QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); };
    const QDate from = day.addDays(-14);
    const QDate to = day.addDays(28);
    return {text(from.isValid() ? from : day), text(to.isValid() ? to : day)};
}

std::optional<sync::SyncStatus> AppModel::syncStatus() const
{
    if (!m_outbox || !m_settings || !m_auth)
        return std::nullopt;
    return sync::SyncStatus(*m_outbox, *m_settings, *m_reachability, m_auth.get());
}

void AppModel::cancelPulls()
{
    // Resetting the source right after the request is fine: running tasks hold tokens that share
    // the stop state, so they still see the stop.
    for (auto *task : {&m_pullTask, &m_periodicPullTask, &m_backgroundPullTask}) {
        if (*task)
            (*task)->request_stop();
        task->reset();
    }
    // Without this, a pull wanted within 60 seconds of the cancelled one would be debounced away.
    m_lastPullStart.reset();
    m_pullRerunReason.reset();
}

void AppModel::kickPull()
{
    if (!m_pull)
        return;
    const auto [from, to] = calendarRange(m_env.clock->wall());
    // Counts for the debounce too, so an ordinary background pull does not follow directly on the
    // first one.
    m_lastPullStart = m_env.clock->now();
    m_pullTask.emplace();
    runtime::detach(
        [self = QPointer(this), pull = *m_pull, from, to, stop = m_pullTask->get_token(),
         hold = holdWhileRunning(Held::pull)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // The full pull waits for the identity: if that fails even after a token refresh, no
            // sessions are fetched.
            auto identity = self->pullIdentityRefreshing(pull, stop);
            if (!co_await std::move(identity) || !self)
                co_return;
            co_await self->identityRestored();
            auto pulling = pull.pullAll(from, to, stop);
            const sync::PullResult result = co_await std::move(pulling);
            if (!self || stop.stop_requested())
                co_return;
            qCInfo(runtime::lcApp, "pull done: %lld sessions, %lld errors", static_cast<long long>(result.sessions),
                   count(result.errors.size()));
            emit self->pullFinished();
        },
        "first pull");
}

// The signal goes out for every request, including those dropped just below. A pull starts only
// with an open store, a signed-in state, no pending sign-out and a connection.
void AppModel::backgroundPull(const std::string &reason, bool bypassDebounce)
{
    emit pullRequested(QString::fromStdString(reason), bypassDebounce);
    if (!m_pull || std::holds_alternative<sync::SignedOut>(m_authState) || m_pendingSignOut ||
        !m_reachability->isOnline())
        return;
    // One background pull at a time. A request that bypasses the debounce is kept for a rerun, the
    // latest reason replacing an earlier one; an ordinary request is dropped, as a pull is already
    // under way.
    if (m_backgroundPullTask) {
        if (bypassDebounce)
            m_pullRerunReason = reason;
        return;
    }
    // Monotonic time: a wall clock set back must not hold the pulls for hours.
    const auto now = m_env.clock->now();
    // With a last start at 100 s, a request at 130 s is dropped and one at 160 s runs, because 60
    // is not less than 60.
    if (!bypassDebounce && m_lastPullStart && now - *m_lastPullStart < pullDebounce)
        return;
    m_lastPullStart = now;
    const auto [from, to] = calendarRange(m_env.clock->wall());
    m_backgroundPullTask.emplace();
    runtime::detach(
        [self = QPointer(this), pull = *m_pull, from, to, reason, stop = m_backgroundPullTask->get_token(),
         hold = holdWhileRunning(Held::pull)]() -> QCoro::Task<void> {
            auto pulling = pull.pullAll(from, to, stop);
            const sync::PullResult result = co_await std::move(pulling);
            // After a stop the slot is left alone: cancelPulls has already emptied it, and a newer
            // pull may be using it.
            if (!self || stop.stop_requested())
                co_return;
            qCInfo(runtime::lcApp, "pull (%s): %lld sessions, %lld errors", reason.c_str(),
                   static_cast<long long>(result.sessions), count(result.errors.size()));
            // Freed before the signal, so that a slot asking for another pull is not turned away
            // as busy.
            self->m_backgroundPullTask.reset();
            emit self->pullFinished();
            // A receiver of the signal may have destroyed the model.
            if (!self)
                co_return;
            co_await self->refreshAuthState();
            if (!self || !self->m_pullRerunReason)
                co_return;
            // Cleared before the call, so several requests made during one pull lead to a single
            // rerun.
            const std::string rerun = *std::exchange(self->m_pullRerunReason, std::nullopt);
            self->backgroundPull(rerun, true);
        },
        "background pull");
}

// Stops an earlier loop before starting a new one, so two timers do not run side by side. The loop
// sleeps first, so the first periodic request comes 900 seconds after the start.
void AppModel::startPeriodicPull()
{
    if (m_periodicPullTask)
        m_periodicPullTask->request_stop();
    m_periodicPullTask.emplace();
    runtime::detach(
        [self = QPointer(this), clock = m_env.clock, stop = m_periodicPullTask->get_token()]() -> QCoro::Task<void> {
            while (!stop.stop_requested()) {
                try {
                    co_await clock->sleep(runtime::Duration(pullPeriod), stop);
                } catch (const runtime::CancelledError &) {
                }
                if (stop.stop_requested())
                    co_return;
                if (self)
                    self->backgroundPull("periodic", false);
            }
        },
        "periodic pull");
}

// True only if the identity was read, at once or after one token refresh. Only a 401 leads to a
// refresh, and there is no second one. Failures are stored and handled after the catch blocks,
// where awaiting is allowed.
QCoro::Task<bool> AppModel::pullIdentityRefreshing(sync::PullWorker pull, std::stop_token stop)
{
    std::optional<api::Problem> failure;
    try {
        auto pulling = pull.pullIdentity(stop);
        co_await std::move(pulling);
        co_return true;
    } catch (const api::Problem &problem) {
        failure = problem;
    }
    if (failure->status != 401) {
        co_await identityFailed(*failure, stop);
        co_return false;
    }
    std::optional<api::Problem> refreshFailure;
    try {
        auto refreshing = m_auth->forceRefresh(stop);
        co_await std::move(refreshing);
    } catch (const api::Problem &problem) {
        refreshFailure = problem;
    }
    if (refreshFailure) {
        // No answer says nothing about the token, so the athlete stays signed in and a later pull
        // can try again.
        if (refreshFailure->status == 0) {
            qCInfo(runtime::lcApp) << "identity pull: token refresh unreachable; session kept";
            co_return false;
        }
        // Passed on as 401 whatever status the refresh gave; a 403 from it would otherwise show
        // the locked banner instead of ending the session.
        co_await identityFailed(api::Problem(401, "Unauthorized"), stop);
        co_return false;
    }
    try {
        auto again = pull.pullIdentity(stop);
        co_await std::move(again);
        co_return true;
    } catch (const api::Problem &problem) {
        failure = problem;
    }
    co_await identityFailed(*failure, stop);
    co_return false;
}

QCoro::Task<void> AppModel::identityRestored()
{
    setAuthState(m_auth->state());
    // Clears only the locked banner, so an unrelated message on screen survives.
    clearBannerIf(pullLockedBanner);
    co_return;
}

QCoro::Task<void> AppModel::identityFailed(api::Problem problem, std::stop_token stop)
{
    // A stopped pull must not change the sign-in state or banner of whatever came after it.
    if (stop.stop_requested())
        co_return;
    if (problem.status == 402 || problem.status == 403) {
        setAuthState(m_auth->state());
        setBanner(BannerLine{std::string(pullLockedBanner), design::ChipTone::warn});
    } else if (problem.status == 401) {
        co_await sessionExpired();
    } else {
        qCInfo(runtime::lcApp, "identity pull failed: %lld", static_cast<long long>(problem.status));
    }
}

} // namespace taldo::app
