/*
 * Gathers build, contract, sync, latency and log facts and hands them to the diagnostics view as
 * Qt strings, maps and lists. The getters do no waiting: they format cached fields through
 * DiagnosticsView, and detached tasks fill those fields and emit viewChanged. shown() starts the
 * contract check, the sync reading and the latency loop, while hidden() stops the last two through
 * their stop sources. The tasks can outlive the screen, so they hold it by QPointer and test it
 * after waiting.
 */
#include "app/screens/sync/DiagnosticsScreen.h"

#include "app/support/ViewValues.h"
#include "design/BuildInfo.h"
#include "runtime/Tasks.h"

#include <chrono>

namespace taldo::app {

using namespace std::chrono_literals;

namespace {


} // namespace

DiagnosticsScreen::DiagnosticsScreen(QObject *parent) : QObject(parent) {}

// Destroying a std::stop_source does not request a stop, so the destructor goes through hidden()
// to tell tasks that still hold a token to end.
DiagnosticsScreen::~DiagnosticsScreen() { hidden(); }

void DiagnosticsScreen::setApp(AppModel *app)
{
    if (m_app == app)
        return;
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    // The host is a sender of its own, so disconnecting the app does not cut the host's signals;
    // they need this second call.
    if (m_app)
        disconnect(&m_app->host(), nullptr, this, nullptr);
    m_app = app;
    if (m_app) {
        connect(&m_app->host(), &RideHost::coreChanged, this, [this] {
            followLatency();
            emit viewChanged();
        });
        // The log export waits while a ride records, from its start to its end.
        connect(&m_app->host(), &RideHost::recordingChanged, this, &DiagnosticsScreen::viewChanged);
    }
    emit appChanged();
    emit viewChanged();
    // A visible screen starts over with the new app. shown() stops the earlier sync reading and,
    // with a null app, still clears the latency table.
    if (m_shown)
        shown();
}

bool DiagnosticsScreen::recording() const
{
    // An override of false is still an override: it reports no recording even while the host
    // records. The host is asked only when none is set.
    if (m_recording)
        return *m_recording;
    return m_app && m_app->host().isRecording();
}

void DiagnosticsScreen::setRecording(const QVariant &recording)
{
    // A null or invalid variant removes the override, which differs from storing false.
    m_recording = recording.isNull() || !recording.isValid() ? std::nullopt : std::optional(recording.toBool());
    emit viewChanged();
}

QString DiagnosticsScreen::version() const { return qs(design::BuildInfo::version()); }
QString DiagnosticsScreen::build() const { return qs(design::BuildInfo::build()); }
QString DiagnosticsScreen::commit() const { return qs(design::BuildInfo::commit()); }
QString DiagnosticsScreen::localContract() const
{
    return qs(DiagnosticsView::localContract(design::BuildInfo::contractHash()));
}
QString DiagnosticsScreen::serverHash() const { return qs(DiagnosticsView::serverHash(m_contract)); }

QVariantMap DiagnosticsScreen::contractChip() const
{
    const ChipText chip = DiagnosticsView::contractChip(m_contract);
    return {{"text", qs(chip.text)}, {"tone", static_cast<int>(chip.tone)}};
}

QVariantList DiagnosticsScreen::syncRows() const
{
    QVariantList out;
    for (const auto &row : DiagnosticsView::syncRows(m_snapshot))
        out.push_back(QVariantMap{{"label", qs(row.label)}, {"value", qs(row.value)}});
    return out;
}

QVariantList DiagnosticsScreen::latencyRows() const
{
    QVariantList out;
    // The figures carry no keys, so their order p50, p95, p99, max, n is all that tells them
    // apart.
    for (const auto &row : DiagnosticsView::latencyRows(m_latency))
        out.push_back(QVariantMap{{"label", qs(row.label)},
                                  {"figures", QStringList{qs(row.p50), qs(row.p95), qs(row.p99), qs(row.max), qs(row.n)}}});
    return out;
}

QVariantMap DiagnosticsScreen::logNote() const
{
    const auto note = DiagnosticsView::logNote(recording(), m_exportedTo);
    return {{"text", qs(note.text)}, {"ink", qs(note.ink)}, {"isPath", note.isPath}};
}

// Can be called again without hidden() in between: the earlier reading is stopped and a new stop
// source takes its place. m_shown must be set before followLatency(), which starts no loop without
// it.
void DiagnosticsScreen::shown()
{
    m_shown = true;
    if (m_task)
        m_task->request_stop();
    m_task.emplace();
    followLatency();
    if (!m_app)
        return;
    checkContract();
    runtime::detach(
        [self = QPointer(this), app = QPointer<AppModel>(m_app), stop = m_task->get_token()]() -> QCoro::Task<void> {
            std::optional<sync::SyncStatusSnapshot> snapshot;
            if (const auto status = app ? app->syncStatus() : std::nullopt) {
                try {
                    auto reading = status->snapshot();
                    snapshot = co_await std::move(reading);
                } catch (const std::exception &) {
                    // A failed reading leaves no snapshot, so the rows fall back to "—" instead of
                    // keeping older facts.
                    snapshot.reset();
                }
            }
            // During the wait the screen may have been destroyed, hidden or shown again; in each
            // case this result is dropped.
            if (!self || stop.stop_requested())
                co_return;
            self->m_snapshot = std::move(snapshot);
            emit self->viewChanged();
        },
        "diagnostics.sync");
}

void DiagnosticsScreen::hidden()
{
    // Cleared first, so that the followLatency() call below stops the loop and empties the table
    // without starting another.
    m_shown = false;
    if (m_task)
        m_task->request_stop();
    m_task.reset();
    followLatency();
}

void DiagnosticsScreen::checkContract()
{
    if (!m_app)
        return;
    // A default Contract is of kind checking, so the chip reads "Comprobando…" until the answer
    // arrives.
    m_contract = DiagnosticsView::Contract{};
    emit viewChanged();
    runtime::detach(
        [self = QPointer(this), app = QPointer<AppModel>(m_app)]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            auto checking = app->healthCheck();
            const AppModel::Health health = co_await std::move(checking);
            if (!self)
                co_return;
            self->m_contract = DiagnosticsView::contract(health);
            emit self->viewChanged();
        },
        "diagnostics.contract");
}

// One latency snapshot now and then every second, while the screen is
// shown and a ride is attached.
void DiagnosticsScreen::followLatency()
{
    // The loop is always stopped and its figures cleared before the conditions are tested, so two
    // loops never follow on purpose and figures from an earlier core do not linger.
    if (m_latencyTask)
        m_latencyTask->request_stop();
    m_latencyTask.reset();
    m_latency.clear();
    if (!m_shown || !m_app || !m_app->host().latencyMeter())
        return;
    m_latencyTask.emplace();
    runtime::detach(
        [self = QPointer(this), app = QPointer<AppModel>(m_app),
         stop = m_latencyTask->get_token()]() -> QCoro::Task<void> {
            while (self && app && !stop.stop_requested()) {
                // Looked up again on each round, because the host's core can change or go away
                // during the sleep.
                const auto meter = app->host().latencyMeter();
                if (!meter)
                    co_return;
                self->m_latency = meter->snapshot();
                emit self->viewChanged();
                try {
                    // The sleep takes the stop token, so a stop can end it early with
                    // CancelledError instead of waiting out the second.
                    auto sleeping = app->clock().sleep(1s, stop);
                    co_await std::move(sleeping);
                } catch (const runtime::CancelledError &) {
                    co_return;
                }
            }
        },
        "diagnostics.latency");
}

void DiagnosticsScreen::exportLog()
{
    if (!m_app || !exportEnabled())
        return;
    // Raised before the task starts: exportEnabled() turns false at once and a second press
    // returns above.
    m_exporting = true;
    emit viewChanged();
    runtime::detach(
        [self = QPointer(this), app = QPointer<AppModel>(m_app)]() -> QCoro::Task<void> {
            std::optional<std::filesystem::path> folder;
            if (app) {
                auto exporting = app->exportLogs();
                folder = co_await std::move(exporting);
            }
            if (!self)
                co_return;
            // Without a folder the earlier path stays, so the note goes on naming the last export
            // that gave one.
            if (folder)
                self->m_exportedTo = folder;
            self->m_exporting = false;
            emit self->viewChanged();
        },
        "diagnostics.export");
}

} // namespace taldo::app
