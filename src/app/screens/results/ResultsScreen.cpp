/*
 * Links the interface to the results model: commands go down to ResultsModel and AppModel, and
 * display data comes back as variant maps and lists, built afresh on each call by the view
 * helpers. `setApp` wires the signals and `shown` opens the gate for loading; until both have
 * happened `reload` does nothing. A change of athlete, selected ride or ride list starts a new
 * load, while sign-in, network and recording changes just emit `viewChanged`. The load follows the
 * stop source in `m_load`, so a newer `reload` or `hidden` cancels it; commands and exports run
 * outside it.
 */
#include "app/screens/results/ResultsScreen.h"

#include "app/screens/results/FuelView.h"
#include "app/screens/results/IntervalComplianceView.h"
#include "app/screens/results/LapsView.h"
#include "app/screens/results/MetabolicTrialView.h"
#include "app/screens/results/RemoteSummaryView.h"
#include "app/screens/results/ResultsView.h"
#include "app/screens/results/TestResultView.h"
#include "app/screens/results/UploadCard.h"
#include "app/support/ViewValues.h"
#include "design/Tokens.h"
#include "runtime/Tasks.h"

namespace taldo::app {

namespace {

// The four keys are present in each map even when the tile lacks a unit or a note, so readers can
// rely on them.
QVariantList tiles(const std::vector<StatTileText> &list)
{
    QVariantList out;
    for (const auto &tile : list)
        out.push_back(QVariantMap{{"label", optionalText(tile.label)}, {"value", optionalText(tile.value)}, {"unit", optionalText(tile.unit)},
                                  {"note", optionalText(tile.note)}});
    return out;
}

QVariantMap button(const UploadCard::Button &b) { return {{"shown", b.shown}, {"enabled", b.enabled}}; }

} // namespace

ResultsScreen::ResultsScreen(QObject *parent) : QObject(parent)
{
    connect(&m_results, &ResultsModel::changed, this, &ResultsScreen::viewChanged);
    // The signal also has to be sorted here: `told` is emitted just when there is a message to
    // announce, not when the line has been emptied.
    connect(&m_results, &ResultsModel::messageChanged, this, [this] {
        if (m_results.message())
            emit told();
    });
}

ResultsScreen::~ResultsScreen()
{
    // This only signals the token; it does not wait for the load to end.
    if (m_load)
        m_load->request_stop();
    m_results.stopLivePolling();
}

void ResultsScreen::setApp(AppModel *app)
{
    // Returning early for the same app keeps the connections below from being made twice, which
    // would run each reload twice.
    if (m_app == app)
        return;
    if (m_app) {
        // The model and its host are separate senders, so both must be disconnected, or the old
        // app would go on triggering this screen.
        disconnect(m_app, nullptr, this, nullptr);
        disconnect(&m_app->host(), nullptr, this, nullptr);
    }
    m_app = app;
    if (m_app) {
        connect(m_app, &AppModel::athleteIdChanged, this, &ResultsScreen::reload);
        connect(m_app, &AppModel::selectedRideIdChanged, this, &ResultsScreen::reload);
        connect(m_app, &AppModel::authStateChanged, this, &ResultsScreen::viewChanged);
        // The watcher is not a plain connection to the app, so the disconnect calls above do not
        // cover it; the branch without an app stops it explicitly.
        m_online.watch(m_app->onlineChanges(), this, [this](bool) { emit viewChanged(); });
        connect(m_app, &AppModel::ridesChanged, this, &ResultsScreen::reload);
        // The FIT export of a ride still recording waits for its end.
        connect(&m_app->host(), &RideHost::recordingChanged, this, &ResultsScreen::viewChanged);
    } else {
        m_online.stop();
    }
    emit appChanged();
    emit viewChanged();
    // Runs after the new app is in place and announced. It has an effect just when the screen is
    // shown; otherwise `shown` does the loading later.
    reload();
}

bool ResultsScreen::recording() const
{
    // A value given through `setRecording` overrides the host's from then on, and nothing in this
    // code clears it again. Until then the host decides, and no app means not recording.
    if (m_recording)
        return *m_recording;
    return m_app && m_app->host().isRecording();
}

void ResultsScreen::setRecording(bool recording)
{
    m_recording = recording;
    emit viewChanged();
}

// Needs both a network and a session: with the network up but the athlete signed out this is
// false.
bool ResultsScreen::online() const { return m_app && m_app->reachability().isOnline() && !signedOut(); }

bool ResultsScreen::signedOut() const
{
    // No app counts as signed out, and that test must come first because the second reads the app.
    return !m_app || std::holds_alternative<sync::SignedOut>(m_app->authState());
}

void ResultsScreen::shown()
{
    // Must be set before the reload, which returns at once while the screen is not shown.
    m_shown = true;
    reload();
}

void ResultsScreen::hidden()
{
    // Cleared so that app signals arriving while the screen is hidden start no load. `shown` loads
    // again, so a change missed meanwhile is picked up then.
    m_shown = false;
    if (m_load) {
        m_load->request_stop();
        m_load.reset();
    }
    // Polling is stopped separately, as it is not covered by the reset of `m_load` above.
    m_results.stopLivePolling();
}

void ResultsScreen::reload()
{
    if (!m_app || !m_shown)
        return;
    // The earlier load is stopped before its source is replaced: after `emplace` this screen could
    // no longer reach the old token, and two loads would compete for the same model.
    if (m_load)
        m_load->request_stop();
    m_load.emplace();
    // The captures live in the lambda object, not in the coroutine's own frame, so the lambda has
    // to outlive the task. The guarded pointers do not keep the screen or the app alive.
    runtime::detach(
        [self = QPointer<ResultsScreen>(this), app = QPointer<AppModel>(m_app),
         stop = m_load->get_token()]() -> QCoro::Task<void> {
            // Either object may be gone by the time the task starts, and its guarded pointer is
            // then null.
            if (!self || !app)
                co_return;
            // Cancellation is the normal end of a load that was replaced or hidden, so it is
            // swallowed; other exceptions pass on to the detached task.
            try {
                co_await self->m_results.load(*app, stop);
            } catch (const runtime::CancelledError &) {
            }
        },
        "results.load");
}

void ResultsScreen::select(const QString &rideId)
{
    // Loads nothing directly: the app's `selectedRideIdChanged` signal leads to `reload`.
    if (m_app)
        m_app->setSelectedRideId(core::Uuid::parse(rideId.toStdString()));
}

void ResultsScreen::back()
{
    // Clearing the selection takes the same path through the app's signal as choosing a ride.
    if (m_app)
        m_app->setSelectedRideId(std::nullopt);
}

void ResultsScreen::goTrain()
{
    if (m_app)
        m_app->setRoute(Route::workout);
}

// Runs one ResultsModel operation as a detached task, with the operation passed as a pointer to
// member so that the commands share the same guards. No stop token is handed over, so leaving the
// screen or reloading does not cancel a save or a discard already under way.
void ResultsScreen::command(QCoro::Task<void> (ResultsModel::*operation)(AppModel &), const char *name)
{
    if (!m_app)
        return;
    runtime::detach(
        [self = QPointer<ResultsScreen>(this), app = QPointer<AppModel>(m_app), operation]() -> QCoro::Task<void> {
            if (self && app)
                co_await (self->m_results.*operation)(*app);
        },
        name);
}

// These commands differ just in the operation and the task name. They return at once, and their
// outcome reaches the interface through the model's signals.
void ResultsScreen::save() { command(&ResultsModel::save, "results.save"); }
void ResultsScreen::retry() { command(&ResultsModel::retry, "results.retry"); }
void ResultsScreen::discard() { command(&ResultsModel::discard, "results.discard"); }
void ResultsScreen::registerTest() { command(&ResultsModel::registerTest, "results.register"); }
void ResultsScreen::previewProfile() { command(&ResultsModel::previewProfile, "results.preview"); }
void ResultsScreen::saveProfile() { command(&ResultsModel::saveProfile, "results.profile"); }

void ResultsScreen::exportFit()
{
    if (!m_app || !m_results.record())
        return;
    // The record is copied into the task, because the model may move to another ride while the
    // export is running.
    runtime::detach(
        [self = QPointer<ResultsScreen>(this), app = QPointer<AppModel>(m_app),
         record = *m_results.record()]() -> QCoro::Task<void> {
            // Just the app is needed to export, so the work goes ahead even if the screen has
            // gone. The screen is checked after the wait, when there is an outcome to show.
            if (!app)
                co_return;
            auto exporting = app->exportFIT(record);
            const auto refusal = co_await std::move(exporting);
            // This export's outcome takes the line's place: a failure shows,
            // an export that went through leaves the line empty. A ride left
            // meanwhile keeps its own line.
            if (!self || !self->m_results.record() || self->m_results.record()->id != record.id)
                co_return;
            self->m_results.setMessage(refusal ? std::optional(ResultsModel::Message{*refusal, true}) : std::nullopt);
        },
        "results.export");
}

// Merely raises the question; the ride is discarded by a separate call to `discard`.
void ResultsScreen::askDiscard() { m_results.setConfirmDiscard(true); }
void ResultsScreen::cancelDiscard() { m_results.setConfirmDiscard(false); }

double ResultsScreen::zoneBarWidth(double fraction, double areaWidth)
{
    return ResultsView::zoneBarWidth(fraction, areaWidth);
}

QVariantList ResultsScreen::historyRows() const
{
    QVariantList out;
    if (!m_app)
        return out;
    // Read once, so that all rows are dated against the same moment.
    const auto now = m_app->clock().wall();
    for (const auto &ride : m_results.history()) {
        const auto row = ResultsView::historyRow(ride, now);
        out.push_back(QVariantMap{{"id", qs(ride.id.toString())}, {"title", qs(row.title)}, {"start", qs(row.start)},
                                  {"time", qs(row.time)}, {"power", qs(row.power)}, {"chip", chip(row.chip)},
                                  {"spoken", qs(ResultsView::spokenRow(row))}});
    }
    return out;
}

QVariantMap ResultsScreen::header() const
{
    const auto &record = m_results.record();
    // The app is required too, since the start label needs its clock.
    if (!record || !m_app)
        return {};
    return {{"title", qs(record->program.title)},
            {"provenance", optionalText(ResultsView::provenance(*record))},
            {"start", qs(ResultsView::startLabel(*record, m_app->clock().wall()))},
            {"chips", chips(ResultsView::headerChips(*record, m_results.isMetabolicVisit()))}};
}

QVariantMap ResultsScreen::summaryCard() const
{
    const auto &record = m_results.record();
    // The record alone is required here. The summary goes to the helpers as it stands, unlike in
    // `complianceRows`, which gives nothing without one.
    if (!record)
        return {};
    return {{"tiles", tiles(ResultsView::summaryTiles(*record, m_results.summary()))},
            {"lines", texts(ResultsView::summaryLines(*record, m_results.summary()))}};
}

QVariantMap ResultsScreen::uploadCard() const
{
    const auto &record = m_results.record();
    if (!record || !m_app)
        return {};
    // Filled by position, so the order must match the fields of UploadCard::Inputs; two swapped
    // flags would still compile. The same inputs then feed the buttons, the lines and the
    // confirmation, which keeps the parts of the card in step.
    UploadCard::Inputs in{m_results.uploadState(), m_results.busy().has_value(), m_results.uploadBusy(),
                          m_results.confirmDiscard(), signedOut(), recording()};
    const auto buttons = UploadCard::buttons(*record, in);
    // Without a message the text is an invalid variant and the error flag is false, so the line
    // can be told apart from an empty text.
    const auto &message = m_results.message();
    return {{"chip", chip(UploadCard::chip(in.state))},
            {"failure", optionalText(UploadCard::failureLine(in.state))},
            {"tiles", tiles(UploadCard::tiles(*record, m_app->clock().wall()))},
            {"upload", button(buttons.upload)},
            {"retry", button(buttons.retry)},
            {"exportFit", button(buttons.exportFit)},
            {"discard", button(buttons.discard)},
            {"lines", texts(UploadCard::lines(*record, in))},
            {"confirm", UploadCard::confirmationShown(*record, in)},
            {"question", qs(std::string(UploadCard::discardQuestion))},
            {"message", message ? QVariant(qs(message->text)) : QVariant()},
            {"messageIsError", message && message->isError}};
}

QVariantList ResultsScreen::complianceRows() const
{
    QVariantList out;
    const auto &record = m_results.record();
    const auto &summary = m_results.summary();
    // The averages come from the summary and the step titles from the record, so both are needed.
    if (!record || !summary)
        return out;
    // Calls `row` for one average at a time instead of `rows`, because the colours also need the
    // average's percentage, which a Row holds just as text.
    for (std::size_t i = 0; i < summary->stepAverages.size(); ++i) {
        const auto &average = summary->stepAverages[i];
        const auto row = IntervalComplianceView::row(record->program, average);
        // The colours follow the raw percentage, not the capped fill, so 150 % and 180 % have
        // equal bars but are passed on as different values. Both schemes are supplied with each
        // row.
        out.push_back(QVariantMap{
            {"title", qs(row.title)}, {"label", optionalText(row.label)}, {"target", qs(row.target)}, {"mean", qs(row.mean)},
            {"compliance", qs(row.compliance)}, {"fill", row.fill}, {"mark", IntervalComplianceView::markFraction}, {"accessibleName", qs(row.accessibleName)},
            {"darkColor", IntervalComplianceView::color(average.compliancePct, design::ColorScheme::dark)},
            {"lightColor", IntervalComplianceView::color(average.compliancePct, design::ColorScheme::light)}});
    }
    return out;
}

QVariantList ResultsScreen::zoneRows() const
{
    QVariantList out;
    const auto &record = m_results.record();
    const auto &summary = m_results.summary();
    if (!record || !summary)
        return out;
    // The zones come from the program stored with the ride. The fraction is passed on as it is;
    // `zoneBarWidth` turns it into a width once the area is known.
    for (const auto &row : ResultsView::zoneRows(summary->timeInZones_s, record->program.power_zones))
        out.push_back(QVariantMap{{"name", qs(row.name)}, {"fraction", row.fraction}, {"time", qs(row.time)},
                                  {"darkColor", ResultsView::zoneColor(row, design::ColorScheme::dark)},
                                  {"lightColor", ResultsView::zoneColor(row, design::ColorScheme::light)}});
    return out;
}

QVariantMap ResultsScreen::laps() const
{
    const auto &record = m_results.record();
    if (!record)
        return {};
    // These lists share their names with the LapsView functions, which is why the calls below are
    // qualified.
    QVariantList lapRows, pauseRows, changeRows;
    for (const auto &row : LapsView::lapRows(*record))
        lapRows.push_back(QVariantMap{{"number", qs(row.number)}, {"step", qs(row.step)}, {"start", qs(row.start)},
                                      {"duration", qs(row.duration)}, {"trigger", chip(row.trigger)}});
    for (const auto &row : LapsView::pauseRows(*record))
        pauseRows.push_back(QVariantMap{{"when", qs(row.when)}, {"length", qs(row.length)}});
    for (const auto &row : LapsView::changeRows(*record))
        changeRows.push_back(QVariantMap{{"time", qs(row.time)}, {"label", qs(row.label)}, {"step", optionalText(row.step)}});
    // The longest trigger text is sent once for the whole table, to size the chip column.
    return {{"laps", lapRows},
            {"longestTrigger", qs(LapsView::longestTrigger())},
            {"pauses", pauseRows},
            {"changes", changeRows}};
}

QVariantMap ResultsScreen::platform() const
{
    const auto &record = m_results.record();
    // The section is shown just for a ride with an activity id. The rest of the map is filled
    // regardless, so readers must go by `shown`.
    const bool shown = record && record->activityId;
    const bool isOnline = online();
    const auto &problems = m_results.remoteProblems();
    // Gives an invalid variant when no problem is stored under the key, which keeps "no problem"
    // apart from an empty text.
    const auto found = [&](const char *key) {
        const auto it = problems.find(key);
        return it == problems.end() ? QVariant() : QVariant(qs(it->second));
    };
    return {{"shown", shown},
            {"remoteChips", chips(RemoteSummaryView::chips(m_results.remote(), isOnline))},
            {"remoteTiles", tiles(RemoteSummaryView::tiles(m_results.remote()))},
            {"remoteProblem", found("ride")},
            {"duplicate", optionalText(RemoteSummaryView::duplicateLine(m_results.remote()))},
            {"fuelChips", chips(FuelView::chips(m_results.fuel(), isOnline))},
            {"fuelTiles", tiles(FuelView::tiles(m_results.fuel()))},
            {"fuelLines", texts(FuelView::lines(m_results.fuel()))},
            {"fuelProblem", found("fuel")}};
}

QVariantMap ResultsScreen::testResult() const
{
    const auto &record = m_results.record();
    const bool shown = record && record->activityId && m_results.isTest();
    const auto &evaluation = m_results.evaluation();
    QVariantList results, issues, segments;
    // Without an evaluation the three lists stay empty. `hasEvaluation` tells that case from an
    // evaluation that simply has no rows.
    if (evaluation) {
        for (const auto &row : TestResultView::resultRows(*evaluation))
            results.push_back(QVariantMap{{"label", qs(row.label)}, {"value", qs(row.value)}, {"inForce", qs(row.inForce)}});
        for (const auto &line : TestResultView::issueLines(*evaluation))
            issues.push_back(QVariantMap{{"text", qs(line.text)}, {"alert", line.alert}});
        for (const auto &row : TestResultView::segmentRows(*evaluation))
            segments.push_back(QVariantMap{{"label", qs(row.label)}, {"figures", qs(row.figures)}, {"hr", optionalText(row.hr)}});
    }
    const auto &registered = m_results.registered();
    // `online()` is already false when signed out, so the sign-in state is passed beside it: the
    // helpers could not otherwise tell a missing session from a missing network.
    return {{"shown", shown},
            {"hasEvaluation", evaluation.has_value()},
            {"chips", chips(TestResultView::chips(evaluation))},
            {"results", results},
            {"issues", issues},
            {"segments", segments},
            {"versions", registered ? texts(TestResultView::versionLines(*registered)) : QStringList()},
            {"registerShown", TestResultView::registerShown(evaluation, registered)},
            {"registerEnabled", TestResultView::commandEnabled(m_results.busy().has_value(), online(), signedOut())},
            {"waiting", qs(TestResultView::waitingText(online(), signedOut()))},
            {"problems", texts(TestResultView::problems(m_results.remoteProblems()))}};
}

QVariantMap ResultsScreen::metabolicTrial() const
{
    const auto &record = m_results.record();
    const bool shown = record && record->activityId && m_results.isMetabolicVisit();
    const auto accepted = m_results.acceptedTrials().size();
    // Held in a local so that the flag, tiles, chips and note below describe the same trial.
    const auto trial = m_results.rideTrial();
    QVariantList changes;
    if (const auto &preview = m_results.preview()) {
        // Empty both when the metabolic data is not loaded and when it holds no current profile;
        // the change lines then show "—" on the left.
        const auto current = m_results.metabolic() ? m_results.metabolic()->current : std::nullopt;
        for (const auto &change : MetabolicTrialView::changes(current, *preview))
            changes.push_back(QVariantMap{{"label", qs(change.label)}, {"text", qs(MetabolicTrialView::changeText(change))}});
    }
    // Uses the same accepted count as the chip, so the two cannot disagree about reaching the five
    // trials.
    const auto section = MetabolicTrialView::section(accepted, m_results.preview().has_value(),
                                                     m_results.savedProfile().has_value());
    // The section goes out as a number in the order of its enum: hidden 0, fitButton 1, preview 2,
    // saved 3. Reordering the enum would change what readers of the map receive.
    return {{"shown", shown},
            {"countChip", chip(MetabolicTrialView::countChip(accepted))},
            {"hasTrial", trial.has_value()},
            {"trialTiles", trial ? tiles(MetabolicTrialView::trialTiles(*trial)) : QVariantList()},
            {"trialChips", trial ? chips(MetabolicTrialView::trialChips(*trial)) : QVariantList()},
            {"trialNote", trial ? optionalText(trial->note) : QVariant()},
            {"noTrial", qs(MetabolicTrialView::noTrialText(m_results.metabolic().has_value()))},
            {"section", static_cast<int>(section)},
            {"changes", changes},
            {"enabled", TestResultView::commandEnabled(m_results.busy().has_value(), online(), signedOut())},
            {"problems", texts(MetabolicTrialView::problems(m_results.remoteProblems()))}};
}

} // namespace taldo::app
