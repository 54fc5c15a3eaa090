#include "app/models/AppModel.h"

#include "api/SupabaseAuth.h"
#include "app/models/WakeWatcher.h"
#include "ble/DeviceManager.h"
#include "design/Fonts.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "session/Wording.h"
#include "store/Paths.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace taldo::app {

namespace {

QPointer<AppModel> g_instance;

constexpr std::string_view quitRefused = "Termina el entrenamiento antes de salir.";

// How long the model's end waits, in all, for the work it stopped (the
// devices' end may take its floor beyond it). What still runs after that is
// stuck (behind another connection's lock on the database, say): waiting on
// would leave a process without a window that holds the data folder, and
// every later launch would be kept out.
constexpr auto endLimit = std::chrono::seconds(5);
// The devices' end on their thread takes a few milliseconds: it has at
// least this long, whatever the waits before it left of the bound.
constexpr auto devicesEndFloor = std::chrono::seconds(1);

// Work still running when the end's bound has passed would resume into the
// freed model and reach the freed auth session, database or device manager,
// and what it waits on may never let go. So the process ends here, without
// the destructors that would free what that work touches. Nothing is held
// back: the log file and stderr are written line by line, a ride's journal
// lines are in their file as they come (and the next launch recovers a ride
// left open), SQLite's journal undoes a write cut short, and the next launch
// takes over the lock and the socket of a copy whose process is gone.
[[noreturn]] void endWithout(runtime::Duration waited, const std::string &what)
{
    qCWarning(runtime::lcApp, "the end waited %lld s for the work it stopped; ending without: %s",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(waited).count()),
              what.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

// The REST client is made with the model, the auth session only at start:
// reading the keychain is asynchronous here. Until then the client's token
// provider answers "not signed in".
struct AppModel::AuthSlot {
    std::mutex mutex;
    api::TaldoClient::TokenProvider provider;

    static QCoro::Task<std::string> token(std::shared_ptr<AuthSlot> slot, std::stop_token stop)
    {
        api::TaldoClient::TokenProvider provider;
        {
            std::lock_guard lock(slot->mutex);
            provider = slot->provider;
        }
        if (!provider)
            throw sync::AuthSession::notSignedIn();
        auto task = provider(std::move(stop));
        co_return co_await std::move(task);
    }
};

struct AppModel::Running {
    int pulls = 0;
    int syncCycles = 0;
};

std::shared_ptr<void> AppModel::holdWhileRunning(Held what)
{
    int Running::*const count = what == Held::pull ? &Running::pulls : &Running::syncCycles;
    ++(m_running.get()->*count);
    return std::shared_ptr<void>(nullptr, [running = m_running, count](void *) { --(running.get()->*count); });
}

bool AppModel::outboxPassRunning() const
{
    if (m_outboxWorker && m_outboxWorker->passRunning())
        return true;
    return std::any_of(m_closedWorkers.begin(), m_closedWorkers.end(), [](const auto &weak) {
        const auto worker = weak.lock();
        return worker && worker->passRunning();
    });
}

bool AppModel::idle() const
{
    return m_running->pulls == 0 && m_running->syncCycles == 0 && m_deviceWork.running() == 0 &&
           !outboxPassRunning();
}

std::string AppModel::stillRunning() const
{
    std::vector<std::string> parts;
    auto counted = [&parts](std::size_t n, const char *one, const char *many) {
        if (n > 0)
            parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
    };
    if (outboxPassRunning())
        parts.emplace_back("the outbox pass");
    counted(static_cast<std::size_t>(m_running->pulls), "pull", "pulls");
    counted(static_cast<std::size_t>(m_running->syncCycles), "sync cycle", "sync cycles");
    counted(m_deviceWork.running(), "device task", "device tasks");
    return session::joined(parts, ", ");
}

AppModel::AppModel(AppEnvironment env, RideHost &host, QObject *parent)
    : QObject(parent),
      m_env(std::move(env)),
      m_host(host),
      m_authSlot(std::make_shared<AuthSlot>()),
      m_config(api::Config::load(*m_env.defaults)),
      m_athleteId(store::Paths::guest),
      m_client(m_config, m_env.transport,
               [slot = m_authSlot](std::stop_token stop) { return AuthSlot::token(slot, std::move(stop)); }),
      m_reachability(m_env.reachability ? m_env.reachability() : std::make_unique<sync::Reachability>())
{
    m_running = std::make_shared<Running>();
    const QVariant stored = m_env.defaults->value(QStringLiteral("taldo.route"));
    m_route = startRoute(stored.isValid() ? std::optional<std::string_view>(stored.toString().toStdString())
                                          : std::nullopt);
    m_isSimulated = m_env.simulateVariable == "1" || m_env.defaults->value(QStringLiteral("taldo.simulate")).toBool();
    if (m_isSimulated) {
        m_simulated = SimulatedDevices::makeDefault(*m_env.clock);
        m_fixedGears = m_simulated->fixedGears;
    } else {
        m_gearStore.emplace(*m_env.defaults);
        m_fixedGears = m_gearStore->all();
    }

    // The partition folder and database are opened on their own thread, so a
    // slow disk or a migration never holds the interface.
    m_diskThread.setObjectName(QStringLiteral("partition"));
    m_diskHome = new QObject;
    m_diskHome->moveToThread(&m_diskThread);
    connect(&m_diskThread, &QThread::finished, m_diskHome, &QObject::deleteLater);
    m_diskThread.start();

    connect(&m_host, &RideHost::coreChanged, this, &AppModel::notifyCollapsed);
    connect(this, &AppModel::routeChanged, this, &AppModel::notifyCollapsed);
    connect(this, &AppModel::sidebarPeekChanged, this, &AppModel::notifyCollapsed);
}

AppModel::~AppModel()
{
    // Every wait of the end shares one bound, on the model's clock; the
    // devices' end has a floor of its own.
    const runtime::MonotonicTime start = m_env.clock->now();
    const runtime::MonotonicTime until = start + endLimit;
    // First, while the manager, the database and their threads still run.
    const bool devicesIdle = m_deviceWork.stopAndWait(m_env.clock, until);
    m_reachabilityStop.request_stop();
    m_lifetime.request_stop();
    cancelPulls();
    if (m_outboxWorker)
        m_outboxWorker->close();
    // A pull, a sync cycle or an outbox pass resumed after this would ask the
    // freed auth session for a token and store its answer through the freed
    // database: the stopped ones end first.
    if (!devicesIdle || !runtime::runEventsUntil(m_env.clock, until, [this] { return idle(); }))
        endWithout(m_env.clock->now() - start, stillRunning());
    if (m_riderTask)
        m_riderTask->request_stop();
    if (m_devicesThread) {
        // The device graph ends on its own thread, and that thread runs on
        // until what this stops has ended: a wait still queued when a thread
        // finishes is never resumed, so a link's pump or a supervisor left
        // asleep would never end. The home goes with the thread's last events.
        auto ending = runtime::callOn(m_devicesHome, [this] {
            delete m_deviceManager;
            m_deviceManager = nullptr;
            m_simulated.reset();
        });
        const runtime::MonotonicTime devicesUntil = std::max(until, m_env.clock->now() + devicesEndFloor);
        const auto onDevicesThread = [&](QCoro::Task<void> step) {
            if (!runtime::runEventsUntilEnded(m_env.clock, devicesUntil, std::move(step), "devices' end"))
                endWithout(m_env.clock->now() - start, "the devices' end on their thread");
        };
        onDevicesThread(std::move(ending));
        for (int round = 0; round < 3; ++round)
            onDevicesThread(runtime::callOn(m_devicesHome, [] { runtime::runPending(); }));
        m_devicesThread->quit();
        m_devicesThread->wait();
    } else {
        delete m_deviceManager;
        delete m_devicesHome;
    }
    m_diskThread.quit();
    m_diskThread.wait();
    if (g_instance == this)
        g_instance = nullptr;
}

void AppModel::setInstance(AppModel *model) { g_instance = model; }

AppModel *AppModel::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(g_instance);
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

// ---- fields ---------------------------------------------------------------

void AppModel::setRoute(Route route)
{
    if (route == m_route)
        return;
    m_route = route;
    emit routeChanged();
}

void AppModel::setBanner(std::optional<BannerLine> banner)
{
    m_banner = std::move(banner);
    emit bannerChanged();
}

void AppModel::setSidebarPeek(bool peek)
{
    if (peek == m_sidebarPeek)
        return;
    m_sidebarPeek = peek;
    emit sidebarPeekChanged();
}

void AppModel::setPendingLaunch(std::optional<WorkoutLaunch> launch)
{
    if (launch == m_pendingLaunch)
        return;
    m_pendingLaunch = std::move(launch);
    emit pendingLaunchChanged();
}

void AppModel::setSelectedRideId(std::optional<core::Uuid> id)
{
    if (id == m_selectedRideId)
        return;
    m_selectedRideId = id;
    emit selectedRideIdChanged();
}

void AppModel::setAuthState(sync::AuthState state)
{
    if (state == m_authState)
        return;
    m_authState = std::move(state);
    emit authStateChanged();
}

void AppModel::setAthleteId(std::string id)
{
    if (id == m_athleteId)
        return;
    m_athleteId = std::move(id);
    emit athleteIdChanged();
}

void AppModel::applyTheme(design::Theme theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit themeChanged();
}

void AppModel::setGuest(bool guest)
{
    if (guest == m_isGuest)
        return;
    m_isGuest = guest;
    emit isGuestChanged();
}

void AppModel::setPendingSignOut(bool pending)
{
    if (pending == m_pendingSignOut)
        return;
    m_pendingSignOut = pending;
    emit pendingSignOutChanged();
}

bool AppModel::bannerIs(std::string_view text) const { return m_banner && m_banner->text == text; }

void AppModel::clearBannerIf(std::string_view text)
{
    if (bannerIs(text))
        setBanner(std::nullopt);
}

bool AppModel::sidebarCollapsed() const { return m_route == Route::workout && m_host.hasCore() && !m_sidebarPeek; }

void AppModel::notifyCollapsed()
{
    const bool collapsed = sidebarCollapsed();
    if (collapsed == m_lastCollapsed)
        return;
    m_lastCollapsed = collapsed;
    emit sidebarCollapsedChanged();
}

// ---- start-up ---------------------------------------------------------------

QCoro::Task<void> AppModel::start()
{
    if (!m_startTask) {
        m_startTask.emplace();
        runtime::detach(
            [this]() -> QCoro::Task<void> {
                {
                    // A model that goes away while it starts (its window was
                    // shut at once) waits for this first, while it is whole,
                    // and the start-up stops at its next step.
                    const auto ticket = m_deviceWork.enter();
                    co_await performStart();
                }
                m_startTask->complete();
            },
            "start-up");
    }
    co_await m_startTask->wait();
}

QCoro::Task<void> AppModel::performStart()
{
    const std::stop_token stop = m_deviceWork.token();
    auto choosing = m_env.secretStore(m_isSimulated, *m_env.clock);
    const sync::SecretStoreChoice secrets = co_await std::move(choosing);
    if (stop.stop_requested())
        co_return;
    auto creating = sync::AuthSession::create(api::SupabaseAuth(m_config, m_env.transport, *m_env.clock),
                                              secrets.store, *m_env.clock);
    m_auth = co_await std::move(creating);
    if (stop.stop_requested())
        co_return;
    {
        std::lock_guard lock(m_authSlot->mutex);
        m_authSlot->provider = m_auth->tokenProvider();
    }
    emit authChanged();

    design::Fonts::register_();
    qCInfo(runtime::lcApp, "start (simulated: %d)", m_isSimulated ? 1 : 0);
    setAuthState(m_auth->state());
    const bool signedOut = std::holds_alternative<sync::SignedOut>(m_authState);
    setGuest(signedOut && m_env.defaults->value(QStringLiteral("taldo.startAsGuest")).toBool());
    co_await openPartition();
    if (stop.stop_requested())
        co_return;
    co_await startDevices();
    if (stop.stop_requested())
        co_return;
    watchReachability(m_reachability->isOnline(), m_reachability->changes());
    watchWake();
    m_isStarted = true;
    emit isStartedChanged();
}

// ---- for QML ----------------------------------------------------------------

QString AppModel::routeName() const { return QString::fromUtf8(core::toString(m_route)); }

void AppModel::setRouteName(const QString &name)
{
    if (auto route = core::parseEnum<Route>(name.toStdString()))
        setRoute(*route);
}

QString AppModel::themeName() const { return QString::fromUtf8(core::toString(m_theme)); }

QString AppModel::bannerText() const { return m_banner ? QString::fromStdString(m_banner->text) : QString(); }

int AppModel::bannerTone() const
{
    return static_cast<int>(m_banner ? m_banner->tone : design::ChipTone::neutral);
}

void AppModel::startFromView()
{
    runtime::detach([this]() -> QCoro::Task<void> { co_await start(); }, "start-up");
}

void AppModel::chooseTheme(const QString &name)
{
    if (auto theme = core::parseEnum<design::Theme>(name.toStdString()))
        runtime::detach([this, theme = *theme]() -> QCoro::Task<void> { co_await setTheme(theme); }, "theme");
}

void AppModel::continueAsGuestFromView()
{
    runtime::detach([this]() -> QCoro::Task<void> { co_await continueAsGuest(); }, "continue as guest");
}

bool AppModel::allowQuit()
{
    if (!m_host.hasCore())
        return true;
    setBanner(BannerLine{std::string(quitRefused), design::ChipTone::warn});
    if (m_env.alert)
        m_env.alert();
    return false;
}

} // namespace taldo::app
