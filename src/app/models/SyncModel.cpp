/*
 * Polls the outbox and publishes what it finds as observable state for a screen. The run loop
 * repeats refresh, which has the app renew its auth state, reads the queue snapshot, looks up the
 * rides behind its uploads and writes the results through setters that emit changed(). A single
 * retry and a full sync cycle mark themselves as running, wait for the work and end with the same
 * refresh. Member coroutines watch the model through a QPointer and check it after a suspension
 * before they touch a member again.
 */
#include "app/models/SyncModel.h"

#include "app/models/AppModel.h"
#include "runtime/LogCategories.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace taldo::app {

using namespace std::chrono_literals;

SyncModel::SyncModel(core::Instant createdAt, QObject *parent) : QObject(parent), m_now(createdAt) {}

void SyncModel::setSnapshot(std::optional<sync::SyncStatusSnapshot> snapshot)
{
    // Polling often reads an unchanged queue, and the comparison keeps those rounds from redrawing
    // the screen.
    if (m_snapshot == snapshot)
        return;
    m_snapshot = std::move(snapshot);
    emit changed();
}

void SyncModel::setNow(core::Instant now)
{
    if (m_now == now)
        return;
    m_now = now;
    emit changed();
}

void SyncModel::setSyncing(bool syncing)
{
    if (m_syncing == syncing)
        return;
    m_syncing = syncing;
    emit changed();
}

void SyncModel::setMessage(std::optional<BannerLine> message)
{
    m_message = std::move(message);
    emit changed();
}

std::vector<store::OutboxItem> SyncModel::active() const
{
    std::vector<store::OutboxItem> out;
    if (m_snapshot)
        for (const auto &item : m_snapshot->pending)
            if (item.state != store::OutboxState::done)
                out.push_back(item);
    return out;
}

std::vector<store::OutboxItem> SyncModel::done() const
{
    std::vector<store::OutboxItem> out;
    if (m_snapshot)
        for (const auto &item : m_snapshot->pending)
            if (item.state == store::OutboxState::done)
                out.push_back(item);
    return out;
}

bool SyncModel::hasBlocked() const
{
    if (!m_snapshot)
        return false;
    return std::any_of(m_snapshot->pending.begin(), m_snapshot->pending.end(),
                       [](const store::OutboxItem &item) { return item.state == store::OutboxState::blocked; });
}

// The pointer leads into m_uploadedRides, which refresh replaces as a whole, so it must not be
// kept across a return to the event loop.
const store::RideRecord *SyncModel::uploadedRide(const core::Uuid &item) const
{
    const auto it = m_uploadedRides.find(item);
    return it == m_uploadedRides.end() ? nullptr : &it->second;
}

// The app is held by reference across every suspension and must outlive the loop.
QCoro::Task<void> SyncModel::run(AppModel &app, std::stop_token stop)
{
    QPointer<SyncModel> self(this);
    while (self && !stop.stop_requested()) {
        auto refreshing = refresh(app);
        co_await std::move(refreshing);
        try {
            // A stop during the wait arrives as CancelledError. It is swallowed here because the
            // loop condition then sees the stop request and ends the task normally.
            auto sleeping = app.clock().sleep(5s, stop);
            co_await std::move(sleeping);
        } catch (const runtime::CancelledError &) {
        }
    }
}

QCoro::Task<void> SyncModel::refresh(AppModel &app)
{
    QPointer<SyncModel> self(this);
    auto refreshing = app.refreshAuthState();
    co_await std::move(refreshing);
    if (!self)
        co_return;
    const std::optional<sync::SyncStatus> status = app.syncStatus();
    // Without a sync status the queue is unknown, not empty: the snapshot becomes nullopt, while
    // the rides already read stay for a later refresh.
    if (!status) {
        setSnapshot(std::nullopt);
        co_return;
    }
    std::optional<std::string> failure;
    try {
        auto reading = status->snapshot();
        sync::SyncStatusSnapshot snapshot = co_await std::move(reading);
        if (!self)
            co_return;
        // The helper is static and takes its arguments by value, so it can run on after the model
        // is gone. The check below then drops its result.
        auto naming = uploadedRides(app.rides(), snapshot.pending, m_uploadedRides);
        std::map<core::Uuid, store::RideRecord> uploaded = co_await std::move(naming);
        if (!self)
            co_return;
        // A ride once read does not change here: new or gone items rename rows.
        const bool renamed = !std::equal(uploaded.begin(), uploaded.end(), m_uploadedRides.begin(),
                                         m_uploadedRides.end(),
                                         [](const auto &a, const auto &b) { return a.first == b.first; });
        // The rides go in before the snapshot, so a listener woken by the new snapshot already
        // finds the ride of each row that has one.
        m_uploadedRides = std::move(uploaded);
        setNow(app.clock().wall());
        setSnapshot(std::move(snapshot));
        // The ride map is not part of the snapshot: a ride that could not be read last time may
        // arrive while the queue compares equal, and the setters would not report that.
        if (renamed)
            emit changed();
    } catch (const std::exception &error) {
        failure = error.what();
    }
    // The error may surface after the model was destroyed, hence the second check. The previous
    // snapshot stays in place beside the message.
    if (failure && self) {
        qCWarning(runtime::lcSync, "sync snapshot failed: %s", failure->c_str());
        setMessage(BannerLine{"No se pudo leer la cola de envíos.", design::ChipTone::bad});
    }
}

QCoro::Task<std::map<core::Uuid, store::RideRecord>>
SyncModel::uploadedRides(std::optional<store::RideRepository> rides, std::vector<store::OutboxItem> items,
                         std::map<core::Uuid, store::RideRecord> known)
{
    // Built anew from the current items, so rides of items that left the queue drop out. A ride
    // that failed to read is also left out, and since it is then not in `known`, the next refresh
    // tries it again.
    std::map<core::Uuid, store::RideRecord> out;
    for (const auto &item : items) {
        const auto ride = AppModel::uploadedRide(item);
        if (!ride || !rides)
            continue;
        // A ride's title and start do not change: read once per item.
        if (const auto it = known.find(item.id); it != known.end()) {
            out.insert(*it);
            continue;
        }
        try {
            auto reading = rides->get(*ride);
            if (auto record = co_await std::move(reading))
                out.emplace(item.id, std::move(*record));
        } catch (const std::exception &error) {
            // Only the row's spoken name lacks it.
            qCWarning(runtime::lcSync, "outbox row: ride not read: %s", error.what());
        }
    }
    co_return out;
}

QCoro::Task<void> SyncModel::retry(store::OutboxItem item, AppModel &app)
{
    const std::shared_ptr<sync::OutboxWorker> worker = app.outboxWorker();
    if (!worker)
        co_return;
    QPointer<SyncModel> self(this);
    // The id is marked before the first suspension, so the row shows as busy while the worker
    // runs. The item is held by value because a refresh may replace the snapshot it came from.
    m_busy.insert(item.id);
    emit changed();
    auto retrying = worker->retryNow(item.id);
    co_await std::move(retrying);
    if (!self)
        co_return;
    m_busy.erase(item.id);
    emit changed();
    auto refreshing = refresh(app);
    co_await std::move(refreshing);
}

QCoro::Task<void> SyncModel::syncNow(AppModel &app)
{
    // The flag is tested and set with no suspension in between, so a second call on the main
    // thread returns here until the first cycle has finished.
    if (m_syncing)
        co_return;
    QPointer<SyncModel> self(this);
    setSyncing(true);
    setMessage(std::nullopt);
    auto syncing = app.syncNow();
    BannerLine line = co_await std::move(syncing);
    if (!self)
        co_return;
    setSyncing(false);
    setMessage(std::move(line));
    auto refreshing = refresh(app);
    co_await std::move(refreshing);
}

std::string SyncModel::relative(core::Instant date, core::Instant now)
{
    const double d = date - now;
    const double a = std::fabs(d);
    // Written as a negation so that a NaN difference also gives "ahora" instead of reaching the
    // integer conversion.
    if (!(a >= 1))
        return "ahora";
    std::string amount;
    // The cap keeps the cast inside the range of long long even for an infinite difference.
    // Truncation makes 250 s ahead 250 / 60 = 4.17, "en 4 min", and 90000 s ago 1.04 days, "hace 1
    // d".
    const auto whole = [](double v) { return std::to_string(static_cast<long long>(std::min(v, 9e15))); };
    if (a < 60)
        amount = whole(a) + " s";
    else if (a < 3600)
        amount = whole(a / 60) + " min";
    else if (a < 86400)
        amount = whole(a / 3600) + " h";
    else
        amount = whole(a / 86400) + " d";
    return (d > 0 ? "en " : "hace ") + amount;
}

std::string SyncModel::timingLine(const store::OutboxItem &item, core::Instant now)
{
    switch (item.state) {
    case store::OutboxState::pending:
        // The one-second margin matches the threshold in relative(), so this branch gets a text
        // with "en" and anything nearer or overdue reads as now.
        if (item.nextAttempt > now + 1.0)
            return "Próximo intento " + relative(item.nextAttempt, now);
        return "Próximo intento: ahora";
    case store::OutboxState::inFlight:
        return "Enviando…";
    case store::OutboxState::blocked:
        return "En espera de la cuenta";
    case store::OutboxState::done:
        return "Enviado " + relative(item.updatedAt, now);
    case store::OutboxState::failed:
        break;
    }
    return "Requiere una acción";
}

std::string SyncModel::resourceLabel(std::string_view name)
{
    static constexpr std::pair<std::string_view, std::string_view> labels[]{
        {"me", "Cuenta"},           {"profile", "Perfil"},         {"zones", "Zonas"},
        {"thresholds", "Umbrales"}, {"trainer.sessions", "Sesiones"}, {"programs", "Programas"},
        {"calendar", "Calendario"}, {"protocols", "Protocolos"},   {"metabolic", "Perfil metabólico"},
        {"rides", "Historial de revavez"}};
    for (const auto &[key, label] : labels)
        if (key == name)
            return std::string(label);
    // A name without a label is shown as it came, so a new resource still gets a readable row.
    return std::string(name);
}

} // namespace taldo::app
