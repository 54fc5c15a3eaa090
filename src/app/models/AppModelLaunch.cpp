/*
 * Takes a ride from launch to end on the session model behind m_host. startWorkout and
 * resumeRecovered mark the host as starting and meet in createSession, which gathers preferences,
 * metabolic profile and road, creates the core and attaches it to the host. finishActive and
 * discardActive end the ride, and a sign-out that was waiting is then carried out. The model or
 * the host may be destroyed during a wait, so QPointers are tested before work goes on.
 */
#include "app/models/AppModel.h"

#include "api/models/ProfileOut.h"
#include "app/session/ChartHistory.h"
#include "app/session/SessionModel.h"
#include "app/support/TrainingPreferences.h"
#include "ble/DeviceManager.h"
#include "ble/SensorSlot.h"
#include "ble/TrainerCommand.h"
#include "core/program/RoadResolver.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "session/DevicePanel.h"
#include "session/RealClock.h"
#include "session/SessionCore.h"
#include "store/Paths.h"
#include "store/Recovery.h"

namespace taldo::app {

namespace {

constexpr std::int64_t safePowerW = 50;
// In megabytes, compared in launchRefusal with the free space of the athlete's folder.
constexpr std::int64_t leastFreeMB = 50;

// The setting none and a value outside the enum both end at the last return, so an unknown setting
// pauses without a special policy.
session::PausePolicy pausePolicy(PausePolicySetting setting)
{
    switch (setting) {
    case PausePolicySetting::safePower:
        return session::PausePolicy::safePower(safePowerW);
    case PausePolicySetting::stop:
        return session::PausePolicy::stop();
    case PausePolicySetting::none:
        break;
    }
    return session::PausePolicy::none();
}

// Any mode other than sim becomes resistance; the value is handed on unchanged and is read
// according to that mode.
session::MaxEffortMode maxEffort(const MaxEffortSetting &setting)
{
    return {setting.mode == MaxEffortSetting::Mode::sim ? store::ControlMode::sim : store::ControlMode::resistance,
            setting.value};
}

// The preferred sensor of a metric when its slot parses and can serve it.
std::optional<ble::SensorSlot> preferred(const std::optional<std::string> &id, session::Metric metric)
{
    if (!id)
        return std::nullopt;
    const auto slot = ble::SensorSlot::fromId(*id);
    // An id can parse and still name a slot that does not belong to this metric. That counts as no
    // preference, not as an error.
    if (!slot || !session::DevicePanel::belongs(*slot, metric))
        return std::nullopt;
    return slot;
}

} // namespace

// Null when m_host is not a SessionModel. The launch and end methods test for it and return
// without doing anything.
SessionModel *AppModel::rideSession() const { return qobject_cast<SessionModel *>(&m_host); }

QCoro::Task<void> AppModel::startWorkout(WorkoutLaunch launch)
{
    SessionModel *host = rideSession();
    // hasCore covers a ride already attached, isStarting one whose creation is still waiting. The
    // flag is set before the first wait, so a second call arriving during the start returns here.
    if (!host || host->hasCore() || host->isStarting())
        co_return;
    host->setStarting(true);
    setSidebarPeek(false);
    QPointer<AppModel> self(this);
    QPointer<SessionModel> guard(host);
    co_await attachWorkout(std::move(launch), *host);
    // Either object may be gone after the wait, so neither is touched before this test.
    if (!self || !guard)
        co_return;
    host->setStarting(false);
    // Without a core the start was refused or failed. No finishActive or discardActive will follow
    // for it, so a waiting sign-out has to be carried out here.
    if (!host->hasCore())
        co_await signOutIfPending();
}

// Returns the text to show the athlete, or nullopt when the ride may start. The checks run in
// order and the first that fails decides: open partition, unfinished ride, free space, missing
// threshold.
QCoro::Task<std::optional<std::string>> AppModel::launchRefusal(const WorkoutLaunch &launch)
{
    if (!m_db || !m_settings)
        co_return std::string("La base de datos local no está disponible.");
    try {
        auto recovering = store::Recovery::recoverActive(*m_db, m_athleteId, store::Paths::ridesDirectory(m_athleteId));
        if (co_await std::move(recovering))
            co_return std::string("Hay una sesión sin terminar: reanúdala o finalízala antes de empezar otra.");
    } catch (const std::exception &) {
        // A check that fails does not keep the athlete from riding.
    }
    const auto folder = store::Paths::appSupport(m_athleteId);
    // A freeBytes function in the environment replaces the default way of measuring.
    const auto freeMB = m_env.freeBytes ? store::Paths::availableCapacityMB(folder, m_env.freeBytes)
                                        : store::Paths::availableCapacityMB(folder);
    // An unknown amount does not block the start. With a limit of 50, a reading of 49 MB refuses
    // and 50 MB passes.
    if (freeMB && *freeMB < leastFreeMB)
        co_return "No hay espacio en disco para grabar la sesión (" + std::to_string(*freeMB) + " MB).";
    if (launch.program.missing)
        co_return "Falta el umbral «" + *launch.program.missing + "»: configúralo en TALDO para entrenar esta sesión.";
    co_return std::nullopt;
}

QCoro::Task<void> AppModel::attachWorkout(WorkoutLaunch launch, SessionModel &host)
{
    // The refusal is left on the host as its error text. As no core gets attached, startWorkout
    // sees the start as failed without needing a return value.
    if (auto refusal = co_await launchRefusal(launch)) {
        host.setErrorText(std::move(refusal));
        co_return;
    }
    co_await createSession(std::move(launch.program), std::nullopt, launch.isMetabolicVisit, host);
}

// The caller must have checked m_settings and m_db, which are dereferenced at once: launchRefusal
// does it for a new ride, resumeRecovered for a resumed one. A value in restore is what makes the
// ride a resumed one.
QCoro::Task<void> AppModel::createSession(core::TrainerProgram program, std::optional<store::RecoveredRide> restore,
                                          bool isMetabolicVisit, SessionModel &host)
{
    const store::SettingsRepository settings = *m_settings;
    const store::Database db = *m_db;
    QPointer<SessionModel> guard(&host);
    auto loading = TrainingPreferences::load(settings);
    const TrainingPreferences prefs = co_await std::move(loading);
    const Metabolic metabolic = co_await metabolicProfile();
    // A resumed ride rides the program of its record as it was stored.
    const bool resumed = restore.has_value();
    if (!resumed)
        program = co_await roadResolved(std::move(program));
    if (!guard)
        co_return;
    // restore is moved from in here, which is why resumed was worked out beforehand and is used in
    // its place from now on.
    session::SessionCore::Options options{
        .program = std::move(program),
        .devices = devices(),
        .store = db,
        .athleteId = m_athleteId,
        .clock = std::make_shared<session::RealClock>(clock()),
        .metabolic = metabolic.profile,
        .maxEffortMode = maxEffort(prefs.maxEffort),
        .pausePolicy = pausePolicy(prefs.pausePolicy),
        .dropPolicy = prefs.dropPolicy == DropPolicySetting::autopause ? session::DropPolicy::autopause
                                                                       : session::DropPolicy::keepTimeline,
        .restore = std::move(restore),
        .isMetabolicVisit = isMetabolicVisit,
    };
    std::shared_ptr<session::SessionCore> core;
    try {
        // The core is created through the host's sessionHome. The lambda is mutable because the
        // options it owns are moved once more, into create.
        auto creating = runtime::callOn(host.sessionHome(), [options = std::move(options)]() mutable {
            return session::SessionCore::create(std::move(options));
        });
        core = co_await std::move(creating);
    } catch (const std::exception &error) {
        if (!guard)
            co_return;
        // The host stays without a core, and that is how the two starting methods recognise the
        // failure after their wait.
        host.setErrorText(SessionModel::describe(std::current_exception()));
        if (!resumed)
            qCCritical(runtime::lcSession, "start failed: %s", error.what());
        co_return;
    }
    if (!guard)
        co_return;
    // A resumed ride's chart goes on from the seconds it had recorded.
    std::vector<ChartPoint> earlier;
    if (resumed) {
        // The player's state is read through callOn on the core instead of directly. The lambda
        // holds its own shared pointer, so the core lives until the reading is done.
        auto reading = runtime::callOn(core.get(), [core] {
            return ChartHistory::recorded(core->player().samples(), core->player().state().elapsed);
        });
        earlier = co_await std::move(reading);
        if (!guard)
            co_return;
    }
    // Taken before core is moved into attach, because the order in which a call's arguments are
    // evaluated is not fixed.
    const core::TrainerProgram ridden = core->program();
    host.attach(std::move(core), ridden, prefs.audio, std::move(earlier));
    host.setFuelMissingReason(metabolic.missingReason);
    host.setPowerSource(prefs.powerSource == PowerSourceSetting::trainer ? session::PowerSource::trainer
                                                                         : session::PowerSource::meter);
    if (prefs.powerMatch)
        host.setPowerMatch(true);
    applyDevicePreferences(prefs, host);
}

// Neither cached record is required: without a road or a current weight, the resolver receives an
// empty optional in its place. The weight travels with the day it belongs to.
QCoro::Task<core::TrainerProgram> AppModel::roadResolved(core::TrainerProgram program) const
{
    const auto road = co_await cached<core::CachedRoad>(std::string(core::RoadResolver::cacheKey));
    std::optional<core::RoadResolver::Weight> weight;
    if (const auto profile = co_await cached<api::ProfileOut>("profile"); profile && profile->weight.current)
        weight = core::RoadResolver::Weight{profile->weight.current->kg, profile->weight.current->day};
    co_return core::RoadResolver::resolve(std::move(program), road, weight);
}

void AppModel::applyDevicePreferences(const TrainingPreferences &prefs, SessionModel &host)
{
    // An id that is absent, unreadable or of the wrong metric reaches the host as an empty slot.
    host.setPrimary(session::Metric::power, preferred(prefs.primaryPower, session::Metric::power));
    host.setPrimary(session::Metric::hr, preferred(prefs.primaryHR, session::Metric::hr));
    host.setRoomTemp(prefs.roomTempC);
}

QCoro::Task<std::optional<store::RecoveredRide>> AppModel::recoverableRide()
{
    // A ride in progress is not offered for recovery. A check that throws counts as nothing to
    // recover, just as launchRefusal does not let a failed check stop a start.
    if (!m_db || m_host.rideInProgress())
        co_return std::nullopt;
    try {
        auto recovering = store::Recovery::recoverActive(*m_db, m_athleteId, store::Paths::ridesDirectory(m_athleteId));
        co_return co_await std::move(recovering);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// Goes directly to createSession, because launchRefusal would turn it away on account of the very
// ride it resumes. The partition is therefore checked here.
QCoro::Task<void> AppModel::resumeRecovered(store::RecoveredRide ride)
{
    SessionModel *host = rideSession();
    if (!host || host->hasCore() || host->isStarting() || !m_db || !m_settings)
        co_return;
    host->setStarting(true);
    QPointer<AppModel> self(this);
    QPointer<SessionModel> guard(host);
    // Copied first, since ride itself is moved in the same call.
    core::TrainerProgram program = ride.record.program;
    co_await createSession(std::move(program), std::move(ride), false, *host);
    if (!self || !guard)
        co_return;
    host->setStarting(false);
    if (!host->hasCore())
        co_await signOutIfPending();
}

QCoro::Task<void> AppModel::finishActive()
{
    SessionModel *host = rideSession();
    if (!host)
        co_return;
    QPointer<AppModel> self(this);
    store::RideRecord record;
    try {
        auto finishing = host->finish();
        record = co_await std::move(finishing);
    } catch (const std::exception &) {
        co_return; // the host shows why and keeps the ride
    }
    if (!self)
        co_return;
    rideEnded();
    // An upload is queued when the athlete is not signed out and the record has a FIT file. A
    // refusal to queue is logged, and the results are shown all the same.
    if (!std::holds_alternative<sync::SignedOut>(m_authState) && record.fitPath) {
        auto queueing = queueUpload(record);
        const auto refusal = co_await std::move(queueing);
        if (refusal) {
            qCCritical(runtime::lcSession, "auto upload not queued: %s", refusal->c_str());
        } else if (self && m_outboxWorker) {
            auto kicking = m_outboxWorker->kick();
            co_await std::move(kicking);
        }
    }
    if (!self)
        co_return;
    // The ride is selected before the route changes, so the results screen already finds it when
    // it opens.
    setSelectedRideId(record.id);
    if (m_route != Route::results)
        setRoute(Route::results);
    co_await signOutIfPending();
}

// A failed discard is remembered instead of ending the method: the ride is still closed for the
// model and the trainer is still sent a stop.
QCoro::Task<void> AppModel::discardActive()
{
    SessionModel *host = rideSession();
    if (!host)
        co_return;
    QPointer<AppModel> self(this);
    bool failed = false;
    try {
        auto discarding = host->discard();
        co_await std::move(discarding);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self)
        co_return;
    rideEnded();
    ble::DeviceManager *manager = devices();
    // An error from the stop command is swallowed so that the waiting sign-out below is still
    // reached.
    try {
        auto stopping = runtime::callOn(manager, [manager] { return manager->send(ble::TrainerCommand::stop()); });
        co_await std::move(stopping);
    } catch (const std::exception &) {
    }
    if (failed)
        qCCritical(runtime::lcSession) << "discard failed; trainer stopped anyway";
    if (self)
        co_await signOutIfPending();
}

} // namespace taldo::app
