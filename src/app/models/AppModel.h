#pragma once

#include "api/Config.h"
#include "api/Problem.h"
#include "api/models/MetabolicOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "api/models/PlanSessionPatch.h"
#include "api/TaldoClient.h"
#include "app/models/DeviceWork.h"
#include "app/models/LaunchCheck.h"
#include "app/models/LibraryScheduling.h"
#include "app/models/SimulatedDevices.h"
#include "app/support/AppEnvironment.h"
#include "app/support/BannerLine.h"
#include "app/support/PowerSourceSetting.h"
#include "app/support/RideHost.h"
#include "app/support/Route.h"
#include "app/support/SerialQueue.h"
#include "app/support/TodaySession.h"
#include "app/support/WorkoutLaunch.h"
#include "ble/RememberedDevice.h"
#include "ble/SensorSlot.h"
#include "core/metabolic/QV7.h"
#include "core/program/LiveRules.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LibraryWorkout.h"
#include "core/support/Uuid.h"
#include "design/Theme.h"
#include "runtime/Channel.h"
#include "runtime/Completion.h"
#include "store/CacheEntry.h"
#include "session/FixedGearStore.h"
#include "session/Metric.h"
#include "store/CacheRepository.h"
#include "store/Database.h"
#include "store/LibraryRepository.h"
#include "store/OutboxRepository.h"
#include "store/Recovery.h"
#include "store/RideRepository.h"
#include "store/SettingsRepository.h"
#include "sync/AuthSession.h"
#include "sync/AuthState.h"
#include "sync/OutboxWorker.h"
#include "sync/PullWorker.h"
#include "sync/Reachability.h"
#include "sync/SyncStatus.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSettings>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <variant>

class QQmlEngine;
class QJSEngine;

namespace taldo::ble {
class DeviceManager;
}

namespace taldo::app {

class SessionModel;
struct TrainingPreferences;
class WakeWatcher;

// The one application model every screen reads and commands. It owns the
// long-lived services (auth session, REST client), the open athlete
// partition (database and repositories), the navigation state and the one
// banner of the main window. Main thread only.
//
// Each field notifies its own signal. An assignment notifies only when it
// changes the value, except the partition fields, the client and the banner,
// which notify on every assignment (a banner set again is shown again).
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString route READ routeName WRITE setRouteName NOTIFY routeChanged)
    Q_PROPERTY(QString theme READ themeName NOTIFY themeChanged)
    Q_PROPERTY(bool sidebarPeek READ sidebarPeek WRITE setSidebarPeek NOTIFY sidebarPeekChanged)
    Q_PROPERTY(bool isGuest READ isGuest NOTIFY isGuestChanged)
    Q_PROPERTY(bool isStarted READ isStarted NOTIFY isStartedChanged)
    Q_PROPERTY(bool pendingSignOut READ pendingSignOut NOTIFY pendingSignOutChanged)
    Q_PROPERTY(bool isSimulated READ isSimulated CONSTANT)
    Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed NOTIFY sidebarCollapsedChanged)
    Q_PROPERTY(bool hasBanner READ hasBanner NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged)
    Q_PROPERTY(int bannerTone READ bannerTone NOTIFY bannerChanged)

public:
    // Builds the services; touches no partition file, opens no database and
    // sends nothing. `host` is the ride host (it must outlive the model).
    AppModel(AppEnvironment env, RideHost &host, QObject *parent = nullptr);
    ~AppModel() override;

    // The instance QML sees as the AppModel singleton; main makes it.
    static void setInstance(AppModel *model);
    static AppModel *create(QQmlEngine *, QJSEngine *);

    // ---- fields -----------------------------------------------------------
    const api::Config &config() const { return m_config; }
    // Built by start(); none before.
    sync::AuthSession *auth() const { return m_auth.get(); }
    const sync::AuthState &authState() const { return m_authState; }
    const std::string &athleteId() const { return m_athleteId; }
    const std::optional<store::Database> &db() const { return m_db; }
    const std::optional<store::RideRepository> &rides() const { return m_rides; }
    const std::optional<store::LibraryRepository> &library() const { return m_library; }
    const std::optional<store::CacheRepository> &cache() const { return m_cache; }
    const std::optional<store::OutboxRepository> &outbox() const { return m_outbox; }
    const std::optional<store::SettingsRepository> &settings() const { return m_settings; }
    const api::TaldoClient &client() const { return m_client; }
    const sync::Reachability &reachability() const { return *m_reachability; }
    const std::optional<sync::PullWorker> &pull() const { return m_pull; }
    const std::shared_ptr<sync::OutboxWorker> &outboxWorker() const { return m_outboxWorker; }
    Route route() const { return m_route; }
    design::Theme theme() const { return m_theme; }
    const std::optional<BannerLine> &banner() const { return m_banner; }
    bool sidebarPeek() const { return m_sidebarPeek; }
    const std::optional<WorkoutLaunch> &pendingLaunch() const { return m_pendingLaunch; }
    const std::optional<core::Uuid> &selectedRideId() const { return m_selectedRideId; }
    bool isSimulated() const { return m_isSimulated; }
    bool isGuest() const { return m_isGuest; }
    bool isStarted() const { return m_isStarted; }
    bool pendingSignOut() const { return m_pendingSignOut; }
    // By trainer name: the stored ones, or the simulation's.
    const FixedGears &fixedGears() const { return m_fixedGears; }
    // The simulated devices, in simulation mode only. A test may change the
    // set (its no-cadence scenario) before start().
    std::optional<SimulatedDevices> &simulated() { return m_simulated; }
    // The stored fixed gears; none in simulation mode.
    const std::optional<session::FixedGearStore> &gearStore() const { return m_gearStore; }
    RideHost &host() const { return m_host; }
    runtime::Clock &clock() const { return *m_env.clock; }
    // The machine's pieces the model was built with (file chooser, buses).
    const AppEnvironment &environment() const { return m_env; }

    void setRoute(Route route);
    void setBanner(std::optional<BannerLine> banner);
    void setSidebarPeek(bool peek);
    void setPendingLaunch(std::optional<WorkoutLaunch> launch);
    void setSelectedRideId(std::optional<core::Uuid> id);

    // The sidebar gives way to the rail: the ride screen shows an attached
    // ride and the athlete has not brought the sidebar back.
    bool sidebarCollapsed() const;

    // ---- start-up ---------------------------------------------------------
    // Runs the start-up sequence once per process; later calls wait for it.
    QCoro::Task<void> start();

    // ---- devices ----------------------------------------------------------
    // The one device manager of the process, built on first use over the
    // radio or, in simulation mode, the simulated central. It lives on the
    // devices thread: reach it with runtime::callOn.
    ble::DeviceManager *devices();
    // The device manager if it was built already; never builds it.
    ble::DeviceManager *deviceManager() const { return m_deviceManager; }
    // The thread of the devices (the manager, the radio, the simulated rider).
    QObject *devicesHome();
    // The tasks that hold this model or reach its manager: the destructor
    // stops them and waits for their end before the manager goes.
    DeviceWork &deviceWork() { return m_deviceWork; }

    // ---- device settings (AppModelDevices.cpp) -------------------------------
    // What the device-settings writers throw without an open partition, and
    // for a metric that has no preferred-source row.
    class DeviceSettingsError : public std::exception {
    public:
        static DeviceSettingsError noPartition();
        const char *what() const noexcept override { return "noPartition"; }
    };
    // The remembered devices: the empty list without a partition or when the
    // row cannot be read.
    QCoro::Task<std::vector<ble::RememberedDevice>> rememberedDevices();
    // The same, read entry by entry (a bad entry is logged and skipped); a
    // database that cannot be read throws.
    QCoro::Task<std::vector<ble::RememberedDevice>> readRememberedDevices();
    QCoro::Task<void> saveRememberedDevices(std::vector<ble::RememberedDevice> devices);
    QCoro::Task<PowerSourceSetting> powerSourceSetting();
    QCoro::Task<void> setPowerSourceSetting(PowerSourceSetting setting);
    // The stored slot id; none for cadence and speed.
    QCoro::Task<std::optional<std::string>> primarySetting(session::Metric metric);
    // Stores the choice (none: automatic) and hands it to the attached ride.
    QCoro::Task<void> setPrimarySetting(session::Metric metric, std::optional<ble::SensorSlot> slot);
    // Rounded to a tenth, halves up.
    QCoro::Task<std::optional<double>> roomTempSetting();
    // Stores the value rounded to a tenth (none clears it) and hands it to the attached ride.
    QCoro::Task<void> setRoomTempSetting(std::optional<double> celsius);
    // Keeps the gear under the trainer's name (none removes it), stores it
    // and hands it to the device manager.
    QCoro::Task<void> setFixedGear(std::optional<core::blecodec::FixedGear> gear, std::string trainer);
    // On the ride screen, with an unfinished ride, or when that cannot be read.
    QCoro::Task<bool> isRideActive();

    // ---- partitions and theme -------------------------------------------
    // Applies a theme and stores it in the open partition.
    QCoro::Task<void> setTheme(design::Theme theme);

    // ---- account ----------------------------------------------------------
    // A transport failure comes back as status 0 "Sin conexión. Inténtalo de nuevo.".
    QCoro::Task<std::optional<api::Problem>> requestCode(std::string email);
    QCoro::Task<std::optional<api::Problem>> signIn(std::string email, std::string code);
    QCoro::Task<void> continueAsGuest();
    void showLogin();
    // During a ride (attached or starting) only notes the sign-out: it is
    // carried out by signOutIfPending() once the ride has ended.
    QCoro::Task<void> signOut();
    QCoro::Task<void> signOutIfPending();
    QCoro::Task<void> refreshAuthState();
    void rideEnded();

    // ---- pulls ----------------------------------------------------------
    // Asks for a background pull of the partition's server data: dropped
    // without a pull worker, while signed out, while a sign-out waits, while
    // offline, while another runs (a forced one is remembered for one rerun)
    // and, unless forced, within 60 s of the last start on the monotonic clock.
    void backgroundPull(const std::string &reason, bool bypassDebounce);
    // The calendar window of the pulls around a day: 14 days back and 28
    // ahead, as "yyyy-MM-dd" in the local calendar.
    static std::pair<std::string, std::string> calendarRange(core::Instant today);

    // A view of the open partition's sync state; none without a partition.
    std::optional<sync::SyncStatus> syncStatus() const;

    // ---- plan (AppModelPlan.cpp) -------------------------------------------
    // Read from the open partition's cache; the program and session
    // operations ask the server only when it may be asked (mayAskServer).
    // None of them throws; an unreadable cache row counts as a missing one.

    // A program from the cache, or from the server and then cached. Neither
    // program nor problem: not cached, and the server was not asked.
    struct ProgramResult {
        std::optional<core::TrainerProgram> program;
        std::optional<api::Problem> problem;
        friend bool operator==(const ProgramResult &, const ProgramResult &) = default;
    };
    // A planned session from the server (then cached), else the cached copy
    // beside the server's problem.
    struct SessionResult {
        std::optional<api::PlanSession> session;
        std::optional<api::Problem> problem;
        friend bool operator==(const SessionResult &, const SessionResult &) = default;
    };

    // Online and not signed out (a locked account is still asked).
    bool mayAskServer() const;
    // The FTP in force: the first "ftp" threshold of "bike", else of any discipline.
    QCoro::Task<std::optional<double>> cachedFTP();
    // The cache keys of every downloaded program ("program." ...).
    QCoro::Task<std::set<std::string>> cachedProgramKeys();
    QCoro::Task<ProgramResult> plannedProgram(std::string plannedId);
    QCoro::Task<ProgramResult> protocolProgram(std::string protocolId);
    // Every cached calendar that reads, oldest fetch first.
    QCoro::Task<std::vector<store::CacheEntry<api::PlanCalendar>>> cachedCalendars();
    // A date as its local day, "yyyy-MM-dd".
    static std::string todayISO(core::Instant date);
    // A failure without an answer comes back as status 0 "Sin conexión. Inténtalo de nuevo.".
    QCoro::Task<SessionResult> refreshPlannedSession(std::string id);
    // Queue the edit or the deletion in the outbox and rewrite every cached
    // calendar and the cached session at once. True once in the outbox (and
    // for a patch that changes nothing); false without a partition or when
    // the outbox refuses it.
    QCoro::Task<bool> queuePatch(std::string id, api::PlanSessionPatch patch);
    QCoro::Task<bool> queueDelete(std::string id);
    // The latest finished ride of this machine per planned session, among the
    // newest 50 rides that started within the last `days` days.
    QCoro::Task<std::map<std::string, store::RideRecord>> localDoneRides(std::int64_t days);
    // Each change of the network state from now on.
    runtime::Channel<bool> onlineChanges() { return m_reachability->changes(); }
    // The user defaults ("taldo.*" keys).
    QSettings &userDefaults() const { return *m_env.defaults; }

    // ---- rides --------------------------------------------------------------
    // The ride host as a ride session host; none when the model was made
    // with another (the shell's tests), which can start no ride.
    SessionModel *rideSession() const;
    // Starts a ride: refused with the host's errorText when the partition is
    // closed, a ride is unfinished, the disk is nearly full or the program
    // misses a threshold; nothing at all while a ride is attached or starting.
    QCoro::Task<void> startWorkout(WorkoutLaunch launch);
    // The partition's unfinished ride; none while a ride runs or starts.
    QCoro::Task<std::optional<store::RecoveredRide>> recoverableRide();
    // Continues an unfinished ride with its stored program.
    QCoro::Task<void> resumeRecovered(store::RecoveredRide ride);
    // Ends the attached ride, queues its upload (signed in) and shows its results.
    QCoro::Task<void> finishActive();
    // Throws the attached ride away; the trainer is told to stop in any case.
    QCoro::Task<void> discardActive();
    // The athlete's QV-7 profile for a ride, or why there is none: from the
    // cache, else asked of the server (signed in only) for at most 5 s and
    // cached. Never fails.
    struct Metabolic {
        std::optional<core::QV7Profile> profile;
        std::optional<std::string> missingReason;
        friend bool operator==(const Metabolic &, const Metabolic &) = default;
    };
    QCoro::Task<Metabolic> metabolicProfile();
    // The current profile, else the provisional one.
    static Metabolic profileFrom(const api::MetabolicOut &answer);
    // Today's structured sessions not done yet, with their cached programs,
    // from the cache only. Never fails.
    QCoro::Task<std::vector<TodaySession>> todaySessions() const;
    // A ride without steps, "Libre", with the athlete's cached thresholds and zones.
    QCoro::Task<core::TrainerProgram> freeRideProgram() const;
    // The local calendar day, "yyyy-MM-dd".
    static std::string isoDay(core::Instant at);

    // ---- sync (AppModelSync.cpp) ------------------------------------------
    // One full cycle asked for by the athlete (identity, full pull, one
    // outbox pass, auth refresh), told as one line and its tone.
    QCoro::Task<BannerLine> syncNow();
    // The FIT file of a ride upload; none for other kinds or a payload that
    // does not read. Whether the file exists is not checked.
    static std::optional<std::filesystem::path> fitURL(const store::OutboxItem &item);
    // The ride a ride upload sends; none for other kinds or a payload that
    // does not read.
    static std::optional<core::Uuid> uploadedRide(const store::OutboxItem &item);
    // The Spanish wording of a failed call inside the sync line.
    static std::string syncText(const api::Problem &problem);

    // ---- log export ---------------------------------------------------------
    // Asks for a folder and writes the diagnostics of the open partition
    // there: the folder, or none when the user cancelled or writing failed
    // (with a banner).
    QCoro::Task<std::optional<std::filesystem::path>> exportLogs();

    // ---- library (AppModelLibrary.cpp) -------------------------------------
    using LaunchCheck = app::LaunchCheck;
    using ScheduleFailure = LibraryScheduling::Failure;
    using ScheduleResult = LibraryScheduling::Result;
    static constexpr std::string_view librarySeededKey = "library.seeded";

    // Puts the built-in workouts into the partition's library once, and only
    // into an empty one; a failure sets a banner and is tried again next time.
    QCoro::Task<void> seedLibraryIfNeeded();
    // The workout compiled for a ride today with what the cache holds, or
    // why it cannot be ridden. Never fails.
    QCoro::Task<LaunchCheck> libraryProgram(core::LibraryWorkout workout);
    // Queues the workout for the athlete's calendar on the day of `date` in
    // the local time zone. Never fails; nothing reaches the server here.
    QCoro::Task<ScheduleResult> scheduleWorkout(core::LibraryWorkout workout, core::Instant date);

    // ---- watchers ---------------------------------------------------------
    // Follows the network: an offline banner, and a pull when it comes back.
    // `changes` yields the online flag each time it changes.
    void watchReachability(bool onlineNow, runtime::Channel<bool> changes);

    // ---- health -----------------------------------------------------------
    struct Health {
        std::optional<std::string> schemaHash;
        std::optional<bool> matches;
        friend bool operator==(const Health &, const Health &) = default;
    };
    QCoro::Task<Health> healthCheck();
    // Case aside, equal or one the beginning of the other, both 12 or more long.
    static bool hashesMatch(std::string_view server, std::string_view local);

    // ---- finished rides ---------------------------------------------------
    // The ride's upload still runs: the ride reads syncPending, or its
    // upload item is pending, in flight or blocked (a failed or done item
    // is over).
    static bool uploadInProgress(const store::RideRecord &record, const std::optional<store::OutboxItem> &item);
    // Each answers nothing when done (or cancelled), else the Spanish text
    // the calling screen shows.
    QCoro::Task<std::optional<std::string>> queueUpload(store::RideRecord record);
    // The ride's live upload item, else its last done one.
    QCoro::Task<std::optional<store::OutboxItem>> uploadItem(core::Uuid rideId);
    static std::optional<store::OutboxItem> pickUploadItem(const std::vector<store::OutboxItem> &items,
                                                           const core::Uuid &rideId);
    QCoro::Task<void> retryUpload(store::OutboxItem item);
    // Deletes the ride's row, samples, FIT file and journal, unless its
    // upload still runs.
    QCoro::Task<std::optional<std::string>> discardRide(store::RideRecord record);
    // Copies the FIT file where the athlete chooses; a failed copy leaves an
    // existing file there as it was.
    QCoro::Task<std::optional<std::string>> exportFIT(store::RideRecord record);

    // ---- for QML ----------------------------------------------------------
    QString routeName() const;
    void setRouteName(const QString &name);
    QString themeName() const;
    bool hasBanner() const { return m_banner.has_value(); }
    QString bannerText() const;
    int bannerTone() const;

    Q_INVOKABLE void startFromView();
    Q_INVOKABLE void chooseTheme(const QString &name);
    Q_INVOKABLE void continueAsGuestFromView();
    Q_INVOKABLE void clearBanner() { setBanner(std::nullopt); }
    // The quit and close guard: false, with a banner and the alert sound,
    // while a ride is attached.
    Q_INVOKABLE bool allowQuit();

signals:
    void configChanged();
    void authChanged();
    void authStateChanged();
    void athleteIdChanged();
    void dbChanged();
    void ridesChanged();
    void libraryChanged();
    void cacheChanged();
    void outboxChanged();
    void settingsChanged();
    void clientChanged();
    void routeChanged();
    void themeChanged();
    void bannerChanged();
    void sidebarPeekChanged();
    void pendingLaunchChanged();
    void selectedRideIdChanged();
    void isGuestChanged();
    void isStartedChanged();
    void pendingSignOutChanged();
    void pullChanged();
    void outboxWorkerChanged();
    void fixedGearsChanged();
    // The device manager was built; the remembered devices follow it from now on.
    void devicesBuilt();
    void sidebarCollapsedChanged();
    // A pull was asked for (the reason names who asked).
    void pullRequested(const QString &reason, bool bypassDebounce);
    // A full pull (the first one of a partition, a background one or that of
    // a sync cycle) ended: what it fetched is in the cache.
    void pullFinished();

private:
    // The live rules of the first cached program, or the defaults.
    QCoro::Task<core::LiveRules> cachedRules();
    struct AuthSlot;

    QCoro::Task<void> performStart();
    QCoro::Task<void> openPartition();
    QCoro::Task<void> closePartition();
    QCoro::Task<void> openPartitionNow();
    QCoro::Task<void> closePartitionNow();
    bool partitionPresent() const;
    void checkDiskSpace();
    QCoro::Task<void> sessionExpired();
    void kickPull();
    void startPeriodicPull();
    void cancelPulls();
    // Held by each pull and sync cycle for as long as it runs: they use the
    // auth session and the partition, so the model waits for the last
    // before it goes.
    struct Running;
    enum class Held { pull, syncCycle };
    std::shared_ptr<void> holdWhileRunning(Held what);
    // An outbox pass is still on its way, of this partition's worker or of
    // one closed with an earlier partition; they use the auth session too.
    bool outboxPassRunning() const;
    // Whether none of the work the model's end waits for still runs; and
    // what still runs, in plain words, for the log.
    bool idle() const;
    std::string stillRunning() const;
    QCoro::Task<bool> pullIdentityRefreshing(sync::PullWorker pull, std::stop_token stop);
    QCoro::Task<void> identityRestored();
    QCoro::Task<void> identityFailed(api::Problem problem, std::stop_token stop);
    // The program of a planned session or (without one) of a test protocol,
    // for the cached FTP.
    QCoro::Task<ProgramResult> fetchProgram(std::optional<std::string> plannedId,
                                            std::optional<std::string> protocolId);
    // Reads, changes and writes back every cached calendar of `athlete`'s partition.
    QCoro::Task<void> mirrorIntoCalendars(std::string athlete, std::function<void(api::PlanCalendar &)> change);
    void setOffline(bool offline);
    void watchWake();
    QCoro::Task<void> startDevices();
    QCoro::Task<void> reconnectRemembered(store::SettingsRepository settings);
    static QCoro::Task<void> authProblem(QPointer<AppModel> self);
    QCoro::Task<api::MetabolicOut> fetchMetabolic(runtime::Duration timeout);
    QCoro::Task<std::optional<std::string>> launchRefusal(const WorkoutLaunch &launch);
    QCoro::Task<void> attachWorkout(WorkoutLaunch launch, SessionModel &host);
    // Loads the preferences and the QV-7 profile, makes the session (a new
    // ride's road resolved first) and attaches it with the preferences sent.
    QCoro::Task<void> createSession(core::TrainerProgram program, std::optional<store::RecoveredRide> restore,
                                    bool isMetabolicVisit, SessionModel &host);
    QCoro::Task<core::TrainerProgram> roadResolved(core::TrainerProgram program) const;
    static void applyDevicePreferences(const TrainingPreferences &prefs, SessionModel &host);
    QCoro::Task<std::vector<core::ThresholdUsed>> cachedThresholds() const;
    // The cache's value of `key`; none without a partition, for a missing key
    // or one that does not read.
    template <class T>
    QCoro::Task<std::optional<T>> cached(std::string key) const
    {
        if (!m_cache)
            co_return std::nullopt;
        const store::CacheRepository cache = *m_cache;
        try {
            auto reading = cache.get<T>(std::move(key));
            auto entry = co_await std::move(reading);
            if (entry)
                co_return std::optional<T>(std::move(entry->value));
        } catch (const std::exception &) {
        }
        co_return std::nullopt;
    }
    static QCoro::Task<void> rideUploaded(QPointer<AppModel> self);

    void setAuthState(sync::AuthState state);
    void setAthleteId(std::string id);
    void applyTheme(design::Theme theme);
    void setGuest(bool guest);
    void setPendingSignOut(bool pending);
    void setStarted();
    void clearBannerIf(std::string_view text);
    bool bannerIs(std::string_view text) const;
    void notifyCollapsed();

    AppEnvironment m_env;
    RideHost &m_host;
    std::shared_ptr<AuthSlot> m_authSlot;

    api::Config m_config;
    std::unique_ptr<sync::AuthSession> m_auth;
    sync::AuthState m_authState = sync::SignedOut{};
    std::string m_athleteId;
    std::optional<store::Database> m_db;
    std::optional<store::RideRepository> m_rides;
    std::optional<store::LibraryRepository> m_library;
    std::optional<store::CacheRepository> m_cache;
    std::optional<store::OutboxRepository> m_outbox;
    std::optional<store::SettingsRepository> m_settings;
    api::TaldoClient m_client;
    std::unique_ptr<sync::Reachability> m_reachability;
    std::optional<sync::PullWorker> m_pull;
    std::shared_ptr<sync::OutboxWorker> m_outboxWorker;
    std::vector<std::weak_ptr<sync::OutboxWorker>> m_closedWorkers;
    Route m_route = Route::home;
    design::Theme m_theme = design::Theme::obsidiana;
    std::optional<BannerLine> m_banner;
    bool m_sidebarPeek = false;
    std::optional<WorkoutLaunch> m_pendingLaunch;
    std::optional<core::Uuid> m_selectedRideId;
    bool m_isSimulated = false;
    bool m_isGuest = false;
    bool m_isStarted = false;
    bool m_pendingSignOut = false;
    // A sign-out the athlete asked for during a ride (not an expiry).
    bool m_signOutAfterRide = false;
    bool m_lastCollapsed = false;
    FixedGears m_fixedGears;
    std::optional<SimulatedDevices> m_simulated;
    std::optional<session::FixedGearStore> m_gearStore;
    ble::DeviceManager *m_deviceManager = nullptr;
    // With separate homes: the devices thread and an object living there.
    std::unique_ptr<QThread> m_devicesThread;
    QObject *m_devicesHome = nullptr;
    std::optional<std::stop_source> m_riderTask;
    DeviceWork m_deviceWork;
    // The open partition's reconnection of its remembered devices: stopped
    // when the partition closes, so that no device of one athlete is
    // connected into the next one's data.
    std::optional<std::stop_source> m_rememberedTask;

    std::optional<runtime::Completion<void>> m_startTask;
    // Opening a partition's folder and database happens on this thread.
    QThread m_diskThread;
    QObject *m_diskHome = nullptr;
    SerialQueue m_partitionQueue;
    // The running pull tasks, each stopped through its source.
    std::optional<std::stop_source> m_pullTask;
    std::optional<std::stop_source> m_periodicPullTask;
    std::optional<std::stop_source> m_backgroundPullTask;
    std::optional<runtime::MonotonicTime> m_lastPullStart;
    std::optional<std::string> m_pullRerunReason;
    std::stop_source m_reachabilityStop;
    std::shared_ptr<Running> m_running;
    // Stopped when the model goes: ends the sync cycles in flight.
    std::stop_source m_lifetime;
    std::unique_ptr<WakeWatcher> m_wake;
};

} // namespace taldo::app
