/*
 * Carries out the commands on the shown ride: queueing or retrying its upload, deleting it,
 * registering its test, and previewing or saving a profile fit. While most of them wait, m_busy
 * holds a key naming the command. Refusals from the app become the message, and API problems are
 * noted under a key. save() and retry() hand over to refreshUploadState() and startLivePolling(),
 * so the polling loop follows the upload from there.
 */
#include "app/models/AppModel.h"
#include "app/models/ResultsModel.h"

#include "api/models/CalibRegisterIn.h"

namespace taldo::app {

QCoro::Task<void> ResultsModel::save(AppModel &app)
{
    QPointer<ResultsModel> self(this);
    if (!m_record)
        co_return;
    const store::RideRecord record = *m_record;
    // A failed upload already has an outbox item to work from, so it goes to retry() instead of
    // being queued again.
    if (m_uploadState.kind == UploadState::failed) {
        co_await retry(app);
        co_return;
    }
    setBusy("save");
    auto queueing = app.queueUpload(record);
    const auto refusal = co_await std::move(queueing);
    if (!self)
        co_return;
    if (refusal) {
        setMessage(Message{*refusal, true});
        setBusy(std::nullopt);
        co_return;
    }
    setMessage(std::nullopt);
    // Reads the ride back to pick up what queueing stored. If that fails, the copy taken at the
    // start stays on the screen.
    auto reading = reread(app, record.id);
    auto fresh = co_await std::move(reading);
    if (!self)
        co_return;
    set(m_record, std::optional(fresh.value_or(record)));
    co_await refreshUploadState(app);
    if (!self)
        co_return;
    // Comes after the refresh, whose upload state decides whether a loop starts, and before the
    // kick, so progress is followed while the worker runs.
    startLivePolling(app);
    if (auto worker = app.outboxWorker()) {
        auto kicking = worker->kick();
        co_await std::move(kicking);
        if (!self)
            co_return;
    }
    setBusy(std::nullopt);
}

QCoro::Task<void> ResultsModel::retry(AppModel &app)
{
    QPointer<ResultsModel> self(this);
    const auto item = m_uploadItem;
    // An item in another state, such as one still queued, is left alone, and neither the busy key
    // nor the message changes.
    if (!item || (item->state != store::OutboxState::blocked && item->state != store::OutboxState::failed))
        co_return;
    setBusy("retry");
    // Must be set before startLivePolling(), which takes it into account through keepsPolling().
    // The queued state is shown at once, ahead of the outbox's own answer.
    m_retrying = true;
    setMessage(std::nullopt);
    set(m_uploadState, UploadState{UploadState::queued, {}});
    startLivePolling(app);
    auto retrying = app.retryUpload(*item);
    co_await std::move(retrying);
    if (!self)
        co_return;
    // Cleared before the refresh, so that from here the upload state alone decides about polling.
    m_retrying = false;
    std::optional<store::RideRecord> fresh;
    if (m_record) {
        auto reading = reread(app, m_record->id);
        fresh = co_await std::move(reading);
        if (!self)
            co_return;
    }
    if (fresh) {
        set(m_record, fresh);
        co_await refreshUploadState(app);
        if (!self)
            co_return;
        // The upload is still under way, so a new loop with a full interval replaces the one
        // started above.
        if (m_uploadState.kind == UploadState::queued || m_uploadState.kind == UploadState::retrying ||
            m_uploadState.kind == UploadState::uploading)
            startLivePolling(app);
        // The polling loop may have seen the finished upload first and fetched the answers;
        // m_remote being set avoids asking twice.
        if (m_uploadState.kind == UploadState::uploaded && !m_remote) {
            co_await fetchRemote(app);
            if (!self)
                co_return;
        }
    }
    setBusy(std::nullopt);
    m_retrying = false;
}

QCoro::Task<void> ResultsModel::discard(AppModel &app)
{
    QPointer<ResultsModel> self(this);
    if (!m_record)
        co_return;
    const store::RideRecord record = *m_record;
    auto discarding = app.discardRide(record);
    const auto refusal = co_await std::move(discarding);
    if (!self)
        co_return;
    if (refusal) {
        setMessage(Message{*refusal, true});
        setConfirmDiscard(false);
        // The ride stays after a refusal, so the busy flag is brought up to date. A ride in
        // syncPending counts as busy without a look at the outbox; for other states the item
        // decides.
        if (record.state == store::RideState::syncPending) {
            set(m_uploadBusy, true);
        } else {
            auto finding = app.uploadItem(record.id);
            const auto item = co_await std::move(finding);
            if (!self)
                co_return;
            set(m_uploadBusy, AppModel::uploadInProgress(record, item));
        }
        co_return;
    }
    setConfirmDiscard(false);
    // With the ride gone, the reread in load() finds nothing, so the record is cleared and the
    // history appears.
    co_await load(app);
}

QCoro::Task<void> ResultsModel::registerTest(AppModel &app)
{
    QPointer<ResultsModel> self(this);
    // A ride without an activity id or a protocol id cannot be registered, and the call ends
    // without a message.
    if (!m_record || !m_record->activityId || !m_record->program.protocol_id)
        co_return;
    const api::CalibRegisterIn body{*m_record->activityId, std::nullopt, *m_record->program.protocol_id, std::nullopt};
    setBusy("register");
    try {
        auto task = app.client().calibrationRegister(body);
        auto answer = co_await std::move(task);
        if (!self)
            co_return;
        set(m_registered, std::optional(std::move(answer)));
        setMessage(Message{"Umbral registrado.", false});
    } catch (const api::Problem &problem) {
        if (!self)
            co_return;
        note("register", problem);
        setBusy(std::nullopt);
        co_return;
    }
    // Runs only after a successful registration. A failed pull leaves the success message
    // standing.
    if (app.pull()) {
        try {
            auto pulling = app.pull()->pullIdentity();
            co_await std::move(pulling);
        } catch (const std::exception &) {
            // The new thresholds come with the next pull.
        }
        if (!self)
            co_return;
    }
    setBusy(std::nullopt);
}

// The result goes to m_preview only; unlike saveProfile(), nothing is pulled afterwards.
QCoro::Task<void> ResultsModel::previewProfile(AppModel &app)
{
    QPointer<ResultsModel> self(this);
    setBusy("preview");
    try {
        auto task = app.client().metabolicPreview(fitInput());
        auto profile = co_await std::move(task);
        if (!self)
            co_return;
        set(m_preview, std::optional(std::move(profile)));
    } catch (const api::Problem &problem) {
        if (!self)
            co_return;
        note("preview", problem);
    }
    setBusy(std::nullopt);
}

// Sends the same kind of body as the preview, built anew from the trials held now, so it differs
// from the previewed one if m_metabolic has changed since.
QCoro::Task<void> ResultsModel::saveProfile(AppModel &app)
{
    QPointer<ResultsModel> self(this);
    setBusy("profile");
    try {
        auto task = app.client().metabolicSaveProfile(fitInput());
        auto profile = co_await std::move(task);
        if (!self)
            co_return;
        set(m_savedProfile, std::optional(std::move(profile)));
        setMessage(Message{"Perfil metabólico ajustado.", false});
    } catch (const api::Problem &problem) {
        if (!self)
            co_return;
        note("profile", problem);
        setBusy(std::nullopt);
        co_return;
    }
    if (app.pull()) {
        auto pulling = app.pull()->pullProtocols();
        co_await std::move(pulling);
        if (!self)
            co_return;
    }
    setBusy(std::nullopt);
}

// A recalculated profile wins even when its list of trials is empty. The result is a copy, so
// callers may move elements out of it without touching m_metabolic.
std::vector<api::MetabolicTrialOut> ResultsModel::trials() const
{
    if (!m_metabolic)
        return {};
    if (m_metabolic->recalculated)
        return m_metabolic->recalculated->trials;
    if (m_metabolic->current)
        return m_metabolic->current->trials;
    return {};
}

std::vector<api::MetabolicTrialOut> ResultsModel::acceptedTrials() const
{
    std::vector<api::MetabolicTrialOut> out;
    for (auto &trial : trials())
        if (trial.accepted == true)
            out.push_back(std::move(trial));
    return out;
}

// Searches all trials, not just the accepted ones, so a rejected trial of this ride is found too.
// The first match wins.
std::optional<api::MetabolicTrialOut> ResultsModel::rideTrial() const
{
    if (!m_record || !m_record->activityId)
        return std::nullopt;
    for (auto &trial : trials())
        if (trial.activity_id == m_record->activityId)
            return std::move(trial);
    return std::nullopt;
}

// Without a metabolic state the sport keeps its default and the list is empty. With three trials
// of which two are accepted, the body carries two.
api::MetabolicFitIn ResultsModel::fitInput() const
{
    api::MetabolicFitIn body;
    if (m_metabolic)
        body.sport = m_metabolic->sport;
    for (const auto &trial : acceptedTrials())
        body.trials.push_back({trial.activity_id, trial.duration_s, trial.mean_power_w});
    return body;
}

} // namespace taldo::app
