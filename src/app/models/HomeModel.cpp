/*
 * Fills the home view's state from the caches, the local rides, the sync status and the device
 * manager, and hands the chosen session to the trainer. load works in a fixed order: the date and
 * the local rides come first because choosing a session needs them, and the upload state and
 * program follow because they depend on that session. The model can be destroyed during any wait,
 * so `self` is tested before members are touched again. openInTrainer fetches a program that is
 * still absent, then leaves a launch in the app and changes the route.
 */
#include "app/models/HomeModel.h"

#include "api/models/MetabolicOut.h"
#include "api/models/PlanSession.h"
#include "api/models/ProfileOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "app/models/AppModel.h"
#include "ble/DeviceManager.h"
#include "core/plan/PlanHelpers.h"
#include "core/support/RecordCoding.h"
#include "runtime/Tasks.h"
#include "sync/OutboxWorker.h"
#include "sync/PullWorker.h"

#include <QPointer>

#include <algorithm>

namespace taldo::app {

using design::ChipTone;

namespace {

bool homeSignedOut(const AppModel &app) { return std::holds_alternative<sync::SignedOut>(app.authState()); }

// A cached value; none without a partition, for a missing key or one that
// does not read.
template <class T>
QCoro::Task<std::optional<store::CacheEntry<T>>> cachedEntry(const AppModel &app, std::string key)
{
    if (!app.cache())
        co_return std::nullopt;
    // The repository is copied out of the app before the wait, so the read does not depend on the
    // app still holding the same one afterwards.
    const store::CacheRepository cache = *app.cache();
    try {
        auto reading = cache.get<T>(std::move(key));
        co_return co_await std::move(reading);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

HomeModel::HomeModel(core::Instant createdAt, QObject *parent)
    : QObject(parent), m_today(AppModel::todayISO(createdAt))
{
}

// Either source is enough, so a ride recorded here marks its session as done before the server
// lists it.
bool HomeModel::isDone(const api::TrainerSessionOut &session) const
{
    return session.done.has_value() || m_localDone.contains(session.id);
}

// Looks only at rides recorded on this device. A session that only the server reports as done
// gives no ride, and so no upload chip.
std::optional<store::RideRecord> HomeModel::doneRide() const
{
    if (!m_session)
        return std::nullopt;
    const auto found = m_localDone.find(m_session->id);
    if (found == m_localDone.end())
        return std::nullopt;
    return found->second;
}

// The failure flag is looked at first, but a ride already synced still reads as uploaded. Without
// a failure, a ride in savedLocal reads as waiting when signed in and as local only when signed
// out.
std::optional<ChipText> HomeModel::uploadChipFor(bool uploadFailed, store::RideState state, bool signedIn)
{
    if (uploadFailed)
        return state == store::RideState::synced ? ChipText{"Subida", ChipTone::good}
                                                 : ChipText{"Con error", ChipTone::bad};
    switch (state) {
    case store::RideState::savedLocal:
        return signedIn ? ChipText{"Pendiente de subir", ChipTone::warn}
                        : ChipText{"Solo en este equipo", ChipTone::neutral};
    case store::RideState::syncPending:
        return ChipText{"Subiendo a TALDO…", ChipTone::accent};
    case store::RideState::synced:
        return ChipText{"Subida", ChipTone::good};
    // Any other state has no chip.
    default:
        return std::nullopt;
    }
}

std::optional<ChipText> HomeModel::uploadChip() const
{
    const auto ride = doneRide();
    if (!ride)
        return std::nullopt;
    return uploadChipFor(m_doneUploadFailed, ride->state, m_signedIn);
}

// Takes the first open session of today, then the first finished one of today, then the nearest
// open one of a later day. Sessions that are not structured are left out, and past days are never
// chosen.
std::optional<api::TrainerSessionOut>
HomeModel::chooseSession(const std::vector<api::TrainerSessionOut> &items, const std::string &today,
                         const std::function<bool(const api::TrainerSessionOut &)> &isDone)
{
    std::vector<const api::TrainerSessionOut *> candidates;
    for (const auto &item : items)
        if (item.structured)
            candidates.push_back(&item);
    // Dates are compared as text, which follows the calendar for ISO dates. The stable sort keeps
    // the given order within a day.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto *a, const auto *b) { return a->date < b->date; });
    const api::TrainerSessionOut *firstToday = nullptr;
    for (const auto *c : candidates) {
        if (c->date != today)
            continue;
        if (!isDone(*c))
            return *c;
        if (!firstToday)
            firstToday = c;
    }
    // A day whose sessions are all done keeps showing its first one; with A done today and B open
    // tomorrow, the result is A.
    if (firstToday)
        return *firstToday;
    for (const auto *c : candidates)
        if (c->date > today && !isDone(*c))
            return *c;
    return std::nullopt;
}

// Connected devices come first, with their battery, followed by the remembered ones whose id is
// not among them. With A and B remembered and B connected at 80, the result is B with 80, then A
// without a battery.
std::vector<HomeDevice> HomeModel::mergeDevices(
    const std::vector<ble::RememberedDevice> &remembered,
    const std::vector<std::pair<ble::RememberedDevice, std::optional<std::int64_t>>> &connected)
{
    std::vector<HomeDevice> out;
    for (const auto &[device, battery] : connected)
        out.push_back({device, true, battery});
    for (const auto &device : remembered) {
        const bool isConnected = std::any_of(connected.begin(), connected.end(),
                                             [&](const auto &c) { return c.first.id == device.id; });
        if (!isConnected)
            out.push_back({device, false, std::nullopt});
    }
    return out;
}

QCoro::Task<void> HomeModel::load(AppModel &app)
{
    QPointer<HomeModel> self(this);
    set(m_today, AppModel::todayISO(app.clock().wall()));
    set(m_online, app.reachability().isOnline() && !homeSignedOut(app));

    auto readingProfile = cachedEntry<api::ProfileOut>(app, "profile");
    const auto profile = co_await std::move(readingProfile);
    if (!self)
        co_return;
    set(m_name, profile ? profile->value.name : std::nullopt);
    set(m_signedIn, !homeSignedOut(app));

    // Must come before the sessions are read: chooseSession calls isDone, which looks in
    // m_localDone.
    auto readingDone = app.localDoneRides(7);
    auto localDone = co_await std::move(readingDone);
    if (!self)
        co_return;
    set(m_localDone, std::move(localDone));

    auto readingSessions = cachedEntry<api::TrainerSessionsOut>(app, "trainer.sessions");
    const auto sessions = co_await std::move(readingSessions);
    if (!self)
        co_return;
    // Without cached sessions the session is cleared, while m_sessionsFetchedAt keeps its earlier
    // value.
    if (!sessions) {
        set(m_session, std::optional<api::TrainerSessionOut>());
    } else {
        set(m_sessionsFetchedAt, std::optional(sessions->fetchedAt));
        set(m_session, chooseSession(sessions->value.items, m_today,
                                     [this](const api::TrainerSessionOut &s) { return isDone(s); }));
    }

    // Reads the m_session chosen just above. Both blocked and failed outbox items count as a
    // failed upload, and a ride without an outbox item does not.
    if (const auto ride = doneRide()) {
        auto finding = app.uploadItem(ride->id);
        const auto item = co_await std::move(finding);
        if (!self)
            co_return;
        set(m_doneUploadFailed, item && (item->state == store::OutboxState::blocked ||
                                          item->state == store::OutboxState::failed));
    } else {
        set(m_doneUploadFailed, false);
    }

    // With false the program comes from the cache only; downloading is left to openInTrainer.
    auto programLoad = loadProgram(app, false);
    co_await std::move(programLoad);
    if (!self)
        co_return;

    // The week of today in the most recently fetched calendar that has it.
    std::optional<api::PlanWeek> week;
    // If no week start can be worked out from the date, the calendars are not read and the week is
    // cleared.
    if (const auto start = core::PlanHelpers::weekStart(m_today)) {
        auto readingCalendars = app.cachedCalendars();
        const auto calendars = co_await std::move(readingCalendars);
        if (!self)
            co_return;
        // Walks from the end of the list. The break leaves only the inner loop, and the test of
        // `week` then ends the outer one.
        for (auto it = calendars.rbegin(); it != calendars.rend() && !week; ++it)
            for (const auto &w : it->value.weeks)
                if (w.start == *start) {
                    week = w;
                    break;
                }
    }
    set(m_week, std::move(week));

    if (const auto status = app.syncStatus()) {
        // If the snapshot fails, the counts and the last pull keep their earlier values and
        // loading goes on.
        try {
            auto reading = status->snapshot();
            const sync::SyncStatusSnapshot snapshot = co_await std::move(reading);
            if (!self)
                co_return;
            std::int64_t pending = 0, blocked = 0;
            for (const auto &item : snapshot.pending) {
                // Each comparison adds 0 or 1. Items that are pending, inFlight and blocked give 2
                // pending and 1 blocked.
                pending += item.state == store::OutboxState::pending || item.state == store::OutboxState::inFlight;
                blocked += item.state == store::OutboxState::blocked || item.state == store::OutboxState::failed;
            }
            // Keeps the latest of the pull times, or nothing when there has been no pull.
            std::optional<core::Instant> last;
            for (const auto &[name, at] : snapshot.lastPull)
                if (!last || at > *last)
                    last = at;
            set(m_pendingWrites, pending);
            set(m_blockedWrites, blocked);
            set(m_lastPull, last);
        } catch (const std::exception &) {
        }
    }
    if (!self)
        co_return;

    auto devicesLoad = loadDevices(app);
    co_await std::move(devicesLoad);
    if (!self)
        co_return;

    auto readingMetabolic = cachedEntry<api::MetabolicOut>(app, "metabolic");
    const auto metabolic = co_await std::move(readingMetabolic);
    if (!self || !metabolic)
        co_return;
    // A current profile wins over a provisional one. With neither, the profile is cleared and the
    // note says what is missing. An absent cache entry returned above and leaves both as they
    // were.
    if (metabolic->value.current) {
        set(m_metabolic, metabolic->value.current);
        set(m_metabolicNote, std::optional<std::string>());
    } else if (metabolic->value.provisional) {
        set(m_metabolic, metabolic->value.provisional);
        set(m_metabolicNote, std::optional<std::string>("Provisional"));
    } else {
        set(m_metabolic, std::optional<api::MetabolicProfileOut>());
        set(m_metabolicNote, metabolic->value.provisional_missing);
    }
}

QCoro::Task<void> HomeModel::loadProgram(AppModel &app, bool fetch)
{
    QPointer<HomeModel> self(this);
    if (!m_session) {
        set(m_program, std::optional<core::TrainerProgram>());
        set(m_programMissing, false);
        co_return;
    }
    // The id is copied because m_session can change while the reads below are awaited.
    const std::string id = m_session->id;
    auto readingFTP = app.cachedFTP();
    const auto ftp = co_await std::move(readingFTP);
    // The key is built from the session and the FTP together, which is why the FTP has to be read
    // first.
    auto readingProgram = cachedEntry<core::TrainerProgram>(app, sync::PullWorker::programKey(id, ftp));
    auto cached = co_await std::move(readingProgram);
    if (!self)
        co_return;
    if (cached) {
        set(m_program, std::optional(std::move(cached->value)));
        set(m_programMissing, false);
        co_return;
    }
    // Here m_programMissing means that the program cannot be downloaded at present. Online and
    // signed in it stays false, even though there is no program yet.
    if (!fetch) {
        set(m_program, std::optional<core::TrainerProgram>());
        set(m_programMissing, !app.reachability().isOnline() || homeSignedOut(app));
        co_return;
    }
    auto fetching = app.plannedProgram(id);
    AppModel::ProgramResult result = co_await std::move(fetching);
    if (!self)
        co_return;
    set(m_programMissing, !result.program.has_value());
    set(m_program, std::move(result.program));
    // The problem's detail is preferred and its title is the fallback. openInTrainer relies on
    // this message being set when it finds no program.
    if (result.problem)
        set(m_message, std::optional(result.problem->detail.value_or(result.problem->title)));
}

QCoro::Task<void> HomeModel::loadDevices(AppModel &app)
{
    QPointer<HomeModel> self(this);
    std::vector<ble::RememberedDevice> remembered;
    if (app.settings()) {
        const store::SettingsRepository settings = *app.settings();
        try {
            auto reading = settings.get<std::vector<ble::RememberedDevice>>("devices.remembered", {});
            remembered = co_await std::move(reading);
        } catch (const std::exception &) {
            // A list that cannot be read counts as empty, so connected devices are still shown.
            remembered.clear();
        }
        if (!self)
            co_return;
    }
    // The Bluetooth manager is never created here; the simulated one is.
    ble::DeviceManager *manager = app.isSimulated() ? app.devices() : app.deviceManager();
    std::vector<std::pair<ble::RememberedDevice, std::optional<std::int64_t>>> connected;
    // Without a manager nothing counts as connected, and the remembered devices are listed as
    // such.
    if (manager) {
        auto asking = runtime::callOn(manager, [manager] {
            std::vector<std::pair<ble::RememberedDevice, std::optional<std::int64_t>>> out;
            for (auto &device : manager->connected()) {
                // The battery is read before the device is moved into the list, because the lookup
                // needs its slot.
                const auto battery = manager->battery(device.slot);
                out.emplace_back(std::move(device), battery);
            }
            return out;
        });
        connected = co_await std::move(asking);
        if (!self)
            co_return;
    }
    // m_devices is assigned directly, so changed() has to be emitted by hand.
    m_devices = mergeDevices(remembered, connected);
    emit changed();
}

QCoro::Task<void> HomeModel::openInTrainer(AppModel &app)
{
    if (!m_session)
        co_return;
    QPointer<HomeModel> self(this);
    // A copy, since m_session may be replaced, or the model destroyed, before the launch is built.
    const api::TrainerSessionOut session = *m_session;
    set(m_busy, true);
    // A reason left by an earlier open must not stand for this one.
    set(m_message, std::optional<std::string>());
    if (!m_program) {
        auto loading = loadProgram(app, true);
        co_await std::move(loading);
        if (!self)
            co_return;
    }
    if (!m_program) {
        // A reason set by loadProgram is kept; the general text stands in only when there is none.
        if (!m_message)
            set(m_message, std::optional<std::string>("Sin descargar: conéctate para bajar el programa de esta sesión."));
        set(m_busy, false);
        co_return;
    }
    // From here the launch is built from local copies and the app, so it goes ahead even if the
    // model is destroyed in the meantime. Only the busy flag at the end needs `self`.
    const core::TrainerProgram program = *m_program;
    // Refreshed before the cache is read below, so that the read can find the newer entry. Offline
    // or signed out, whatever is already cached is used.
    if (app.reachability().isOnline() && !homeSignedOut(app)) {
        auto refreshing = app.refreshPlannedSession(session.id);
        co_await std::move(refreshing);
    }
    auto readingPlanned = cachedEntry<api::PlanSession>(app, sync::OutboxWorker::sessionKey(session.id));
    const auto planned = co_await std::move(readingPlanned);
    // Either sign is enough: the description of the planned session or the protocol of the
    // program. Without a cached planned session the protocol alone decides.
    const bool metabolicVisit = (planned && core::PlanHelpers::isMetabolicVisit(planned->value.description)) ||
                                program.protocol_id == std::string(core::PlanHelpers::metabolicProtocolId);
    // Set before the route changes, so the launch is already in place when the workout route is
    // entered.
    app.setPendingLaunch(WorkoutLaunch{program, session.id, program.protocol_id, metabolicVisit, std::nullopt,
                                       std::nullopt});
    app.setRoute(Route::workout);
    if (self)
        set(m_busy, false);
}

} // namespace taldo::app
