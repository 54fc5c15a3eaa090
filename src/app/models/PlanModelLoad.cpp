/*
 * Fills the plan model from the local cache and, when needed, asks the server for more. Loading
 * reads calendars, FTP, program keys and recent rides one after another, handing each result to
 * its setter as it arrives. Refreshing loads first, decides from that result whether a pull is
 * due, and loads again afterwards, so pulled data takes the same path as cached data.
 */
#include "app/models/PlanModel.h"

#include "app/models/AppModel.h"
#include "core/plan/PlanHelpers.h"

#include <QPointer>

#include <algorithm>

namespace taldo::app {

QCoro::Task<void> PlanModel::load(AppModel &app)
{
    // Either object may be destroyed while a read is awaited, so both are tracked and checked
    // after a wait before they are used again.
    QPointer<PlanModel> self(this);
    QPointer<AppModel> model(&app);
    setToday(AppModel::todayISO(app.clock().wall()));

    auto readCalendars = app.cachedCalendars();
    const auto calendars = co_await std::move(readCalendars);
    if (!self || !model)
        co_return;
    Merged merged = merge(calendars);
    self->setPlanned(std::move(merged.planned));
    self->setDone(std::move(merged.done));
    self->setWeeks(std::move(merged.weeks));
    self->setCovered(std::move(merged.covered));
    self->setFetchedAt(merged.fetchedAt);

    auto readFtp = model->cachedFTP();
    const auto ftp = co_await std::move(readFtp);
    if (!self || !model)
        co_return;
    self->setFtp(ftp);

    auto readKeys = model->cachedProgramKeys();
    auto keys = co_await std::move(readKeys);
    if (!self || !model)
        co_return;
    self->setCachedPrograms(std::move(keys));

    auto readRides = model->localDoneRides(7);
    const auto rides = co_await std::move(readRides);
    if (!self)
        co_return;
    std::set<std::string> ids;
    for (const auto &[plannedId, ride] : rides)
        ids.insert(plannedId);
    self->setLocalDone(std::move(ids));
}

QCoro::Task<void> PlanModel::refresh(AppModel &app, bool force, std::stop_token stop)
{
    QPointer<PlanModel> self(this);
    QPointer<AppModel> model(&app);
    auto first = load(app);
    co_await std::move(first);
    if (!self || !model || stop.stop_requested())
        co_return;

    // Read after the first load, so the grid belongs to the month shown now, even if the user
    // paged meanwhile.
    const auto grid = core::PlanHelpers::monthGrid(self->m_month);
    if (grid.empty())
        co_return;
    const std::string from = grid.front();
    const std::string to = grid.back();
    // One range must hold the whole grid; two ranges that only cover it together still lead to a
    // pull.
    const bool covered = std::any_of(self->m_covered.begin(), self->m_covered.end(),
                                     [&](const Range &r) { return r.from <= from && r.to >= to; });
    if (!force && covered)
        co_return;
    if (!model->reachability().isOnline() || std::holds_alternative<sync::SignedOut>(model->authState()) ||
        !model->pull())
        co_return;

    // Refreshes may overlap: the model is loading while any of them pulls.
    ++self->m_pulls;
    self->setIsLoading(true);
    // A copy: the pull goes on even if the partition closes meanwhile.
    const sync::PullWorker worker = *model->pull();
    auto pull = worker.pullCalendar(from, to, stop);
    const auto result = co_await std::move(pull);
    if (!self)
        co_return;
    self->setProblem(result.errors.empty() ? std::nullopt
                                           : std::optional<std::string>("No se pudo actualizar el calendario."));
    // The app model may be gone while this one lives on; the second load is then skipped, but the
    // loading state is still settled below.
    if (model) {
        auto again = self->load(*model);
        co_await std::move(again);
    }
    if (!self)
        co_return;
    // With two refreshes pulling, the first to end takes the count from 2 to 1 and loading stays
    // on; the second turns it off.
    --self->m_pulls;
    self->setIsLoading(self->m_pulls > 0);
}

} // namespace taldo::app
