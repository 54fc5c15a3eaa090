/*
 * Shows one ride or, when none can be read, the ride history, and keeps the ride's upload state
 * and the platform's answers about it current. load() clears the old answers, sets record and
 * summary, then runs refreshUploadState(), startLivePolling() and fetchRemote() in that order,
 * because polling is decided from the upload state. The coroutines can outlive the model while
 * they wait, so they check a QPointer before touching members again. m_poll holds the stop source
 * of the current polling loop and doubles as the sign that one is running.
 */
#include "app/models/ResultsModel.h"

#include "api/models/CalibEvaluateIn.h"
#include "api/models/PlanSession.h"
#include "app/models/AppModel.h"
#include "app/support/ProblemText.h"
#include "core/plan/PlanHelpers.h"
#include "runtime/Tasks.h"
#include "session/RideSummaryBuilder.h"
#include "sync/FileThread.h"
#include "sync/OutboxWorker.h"

namespace taldo::app {

namespace {

bool resultsSignedOut(const AppModel &app) { return std::holds_alternative<sync::SignedOut>(app.authState()); }

// Gives nothing alike for no cache, no entry and a failed read, so callers simply go on without
// the value.
template <class T>
QCoro::Task<std::optional<T>> cached(const AppModel &app, std::string key)
{
    if (!app.cache())
        co_return std::nullopt;
    try {
        auto task = app.cache()->get<T>(std::move(key));
        auto entry = co_await std::move(task);
        if (entry)
            co_return std::move(entry->value);
    } catch (const std::exception &) {
        // An unreadable entry counts as a missing one.
    }
    co_return std::nullopt;
}

} // namespace

ResultsModel::ResultsModel(QObject *parent) : QObject(parent) {}

ResultsModel::~ResultsModel() { cancelPolling(); }

bool ResultsModel::isTest() const
{
    return m_record && m_record->program.kind == "test" && m_record->program.protocol_id.has_value();
}

void ResultsModel::setMessage(std::optional<Message> message)
{
    // Compared before the move empties the argument.
    const bool differs = m_message != message;
    m_message = std::move(message);
    emit messageChanged();
    if (differs)
        emit changed();
}

void ResultsModel::setConfirmDiscard(bool confirm) { set(m_confirmDiscard, confirm); }

void ResultsModel::note(const std::string &key, const api::Problem &problem)
{
    // Works on a copy because set() compares old and new; a map edited in place would equal itself
    // and emit nothing.
    auto problems = m_remoteProblems;
    problems[key] = problemText(problem);
    set(m_remoteProblems, std::move(problems));
}

void ResultsModel::resetRemote()
{
    set(m_remote, {});
    set(m_fuel, {});
    set(m_evaluation, {});
    set(m_registered, {});
    set(m_metabolic, {});
    set(m_preview, {});
    set(m_savedProfile, {});
    set(m_remoteProblems, {});
    setMessage(std::nullopt);
}

// The loop's token shares the stop state with the source, so the request still reaches the loop
// after the source is reset.
void ResultsModel::cancelPolling()
{
    if (m_poll) {
        m_poll->request_stop();
        m_poll.reset();
    }
}

// No store, no such ride and a failed read all give nullopt. load() then shows the history,
// pollLoop() ends, and save() keeps the record it already had.
QCoro::Task<std::optional<store::RideRecord>> ResultsModel::reread(AppModel &app, const core::Uuid &id) const
{
    if (!app.rides())
        co_return std::nullopt;
    try {
        auto task = app.rides()->get(id);
        co_return co_await std::move(task);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> ResultsModel::load(AppModel &app, std::stop_token stop)
{
    QPointer<ResultsModel> self(this);
    cancelPolling();
    // Undoes stopLivePolling(); while the flag is set, startLivePolling() refuses to start a loop.
    m_isGone = false;
    resetRemote();
    if (!app.rides()) {
        set(m_loaded, true);
        co_return;
    }
    std::optional<store::RideRecord> found;
    if (const auto selected = app.selectedRideId())
        found = co_await reread(app, *selected);
    if (!self || stop.stop_requested())
        co_return;
    // Reached both without a selection and when the selected ride could not be read.
    if (!found) {
        set(m_record, {});
        set(m_summary, {});
        std::vector<store::RideRecord> rides;
        if (app.rides()) {
            try {
                auto task = app.rides()->list(100);
                rides = co_await std::move(task);
            } catch (const std::exception &) {
                rides.clear();
            }
        }
        if (!self || stop.stop_requested())
            co_return;
        std::vector<store::RideRecord> history;
        // Rides still active or without a start time stay out of the history.
        for (auto &ride : rides)
            if (!store::isActive(ride.state) && ride.startedAtMs)
                history.push_back(std::move(ride));
        set(m_history, std::move(history));
        set(m_loaded, true);
        co_return;
    }

    set(m_record, found);
    set(m_summary, found->summary);
    const auto &program = found->program;
    // The protocol id settles it at once; otherwise the planned session's description decides,
    // read from the cache without a request. With no cached session the ride does not count as a
    // visit, and fetchRemote() then skips the metabolic state.
    bool visit = program.protocol_id == core::PlanHelpers::metabolicProtocolId;
    if (!visit && program.planned_id) {
        auto task = cached<api::PlanSession>(app, sync::OutboxWorker::sessionKey(*program.planned_id));
        if (auto session = co_await std::move(task))
            visit = core::PlanHelpers::isMetabolicVisit(session->description);
        if (!self || stop.stop_requested())
            co_return;
    }
    set(m_isMetabolicVisit, visit);

    // A stored summary is used as it is. Only a ride without one gets a summary built from its
    // samples, and that one is kept in the model without being written to the store here.
    if (!m_summary && app.rides()) {
        std::vector<core::FitSample> samples;
        try {
            auto task = app.rides()->samples(found->id);
            samples = co_await std::move(task);
        } catch (const std::exception &) {
            samples.clear();
        }
        if (!self || stop.stop_requested())
            co_return;
        if (!samples.empty()) {
            // The build gets its own copies of program, samples and laps, so it does not depend on
            // the model while it runs.
            auto files = std::make_shared<sync::FileThread>();
            auto task = sync::FileThread::run(files, [program = found->program, samples = std::move(samples),
                                                      laps = found->laps] {
                return session::RideSummaryBuilder::build(program, samples, laps, program.power_zones);
            });
            auto built = co_await std::move(task);
            if (!self || stop.stop_requested())
                co_return;
            set(m_summary, std::optional(std::move(built)));
        }
    }

    co_await refreshUploadState(app);
    if (!self || stop.stop_requested())
        co_return;
    startLivePolling(app);
    co_await fetchRemote(app, stop);
    if (!self || stop.stop_requested())
        co_return;
    set(m_loaded, true);
}

// Derives the state, the item and the busy flag from one copy of the record, since m_record can be
// replaced during the wait. Without a record all three go back to their empty values.
QCoro::Task<void> ResultsModel::refreshUploadState(AppModel &app)
{
    QPointer<ResultsModel> self(this);
    if (!m_record) {
        set(m_uploadState, UploadState{});
        m_uploadItem.reset();
        set(m_uploadBusy, false);
        co_return;
    }
    const store::RideRecord record = *m_record;
    auto task = app.uploadItem(record.id);
    auto item = co_await std::move(task);
    if (!self)
        co_return;
    // Kept for retry(), which works on this item. It has no accessor, so it is assigned without a
    // change signal.
    m_uploadItem = item;
    set(m_uploadState, UploadState::of(record, item, !resultsSignedOut(app)));
    set(m_uploadBusy, AppModel::uploadInProgress(record, item));
}

// Replaces a running loop instead of adding a second one. The upload state and m_retrying must be
// up to date before the call, because keepsPolling() reads both.
void ResultsModel::startLivePolling(AppModel &app)
{
    cancelPolling();
    if (m_isGone || !keepsPolling() || !m_record)
        return;
    m_poll.emplace();
    // The detached loop gets guarded pointers and the ride's id instead of references, so it can
    // notice that the model or the app is gone.
    runtime::detach(pollLoop(QPointer<ResultsModel>(this), QPointer<AppModel>(&app), m_record->id,
                             m_poll->get_token()),
                    "results.poll");
}

QCoro::Task<void> ResultsModel::pollLoop(QPointer<ResultsModel> self, QPointer<AppModel> app, core::Uuid rideId,
                                         std::stop_token stop)
{
    for (;;) {
        if (!app)
            co_return;
        try {
            // Sleeping first puts the first read 2 s after the start. A stop cuts the sleep short
            // with CancelledError.
            auto sleeping = app->clock().sleep(pollInterval, stop);
            co_await std::move(sleeping);
        } catch (const runtime::CancelledError &) {
            co_return;
        }
        // The id is compared because the model may show another ride by now, whose record this
        // loop must not overwrite.
        if (stop.stop_requested() || !self || !app || !self->m_record || self->m_record->id != rideId)
            co_return;
        if (!app->rides())
            co_return;
        auto reading = self->reread(*app, rideId);
        auto fresh = co_await std::move(reading);
        if (!fresh || stop.stop_requested() || !self || !app)
            co_return;
        self->set(self->m_record, fresh);
        co_await self->refreshUploadState(*app);
        // After a stop, m_poll may already belong to a newer loop, so nothing below may run.
        if (stop.stop_requested() || !self || !app)
            co_return;
        // A loop that ends by itself (not stopped for a newer one) leaves the model not polling.
        if (self->m_uploadState.kind == UploadState::uploaded) {
            try {
                // The upload has finished, so the platform can now be asked about the ride. The
                // loop still counts as polling until these answers are in.
                co_await self->fetchRemote(*app, stop);
            } catch (const runtime::CancelledError &) {
            }
            // Resetting after a stop could destroy the source of a newer loop, which could then no
            // longer be stopped.
            if (self && !stop.stop_requested())
                self->m_poll.reset();
            co_return;
        }
        // There is no wait since the last check, so the model still exists and m_poll is this
        // loop's own.
        if (!self->keepsPolling()) {
            self->m_poll.reset();
            co_return;
        }
    }
}

// The flag also holds back a save() or retry() that is still waiting and would otherwise start a
// new loop when it resumes.
void ResultsModel::stopLivePolling()
{
    m_isGone = true;
    cancelPolling();
}

// The requests run one after another and fail separately: a Problem is noted under that request's
// key and the next one still runs. A failed fuel request, for example, leaves the ride detail in
// place.
QCoro::Task<void> ResultsModel::fetchRemote(AppModel &app, std::stop_token stop)
{
    QPointer<ResultsModel> self(this);
    if (!m_record || !m_record->activityId)
        co_return;
    // Copied before the first wait, so the requests concern the same ride even if m_record is
    // replaced meanwhile.
    const std::string activity = *m_record->activityId;
    const core::TrainerProgram program = m_record->program;
    const bool visit = m_isMetabolicVisit;
    const bool test = isTest();
    if (visit) {
        // Comes before the online check so that a visit shows the last stored state offline too;
        // the platform's answer replaces it later.
        auto task = cached<api::MetabolicOut>(app, "metabolic");
        auto state = co_await std::move(task);
        if (!self)
            co_return;
        if (state)
            set(m_metabolic, std::move(state));
    }
    if (!app.reachability().isOnline() || resultsSignedOut(app))
        co_return;
    const api::TaldoClient client = app.client();
    try {
        auto task = client.ride(activity, stop);
        auto detail = co_await std::move(task);
        if (!self)
            co_return;
        set(m_remote, std::optional(std::move(detail)));
    } catch (const api::Problem &problem) {
        if (!self)
            co_return;
        note("ride", problem);
    }
    if (stop.stop_requested())
        co_return;
    try {
        auto task = client.activityFuel(activity, stop);
        auto fuel = co_await std::move(task);
        if (!self)
            co_return;
        set(m_fuel, std::optional(std::move(fuel)));
    } catch (const api::Problem &problem) {
        if (!self)
            co_return;
        note("fuel", problem);
    }
    if (stop.stop_requested())
        co_return;
    if (test && program.protocol_id) {
        try {
            auto task = client.calibrationEvaluate(api::CalibEvaluateIn{activity, *program.protocol_id, std::nullopt},
                                                   stop);
            auto evaluation = co_await std::move(task);
            if (!self)
                co_return;
            set(m_evaluation, std::optional(std::move(evaluation)));
        } catch (const api::Problem &problem) {
            if (!self)
                co_return;
            note("evaluation", problem);
        }
    }
    if (visit && !stop.stop_requested()) {
        try {
            auto task = client.metabolic(stop);
            auto state = co_await std::move(task);
            if (!self)
                co_return;
            set(m_metabolic, std::optional(state));
            // Stored under the key that the cached read above uses. The model already has its
            // copy, and no member is touched after this wait.
            if (app.cache()) {
                try {
                    auto storing = app.cache()->put("metabolic", state);
                    co_await std::move(storing);
                } catch (const std::exception &) {
                    // The cache copy is only a convenience for the next offline visit.
                }
            }
        } catch (const api::Problem &problem) {
            if (!self)
                co_return;
            note("metabolic", problem);
        }
    }
}

} // namespace taldo::app
