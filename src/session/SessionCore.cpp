/*
 * Builds a ride session, starts its background tasks and ends them. create() works out the state
 * of a new or restored ride in a Start, opens the journal on the storage thread, constructs the
 * session, starts the tasks, reads the devices' present state and only then begins ticking.
 * Storage work and trainer commands leave through two queues, each emptied in order by its own
 * task, while failures, answers and telemetry come back to the session. The tasks hold the session
 * weakly, so they never keep it alive; destroying it finishes both queues, which lets their tasks
 * run out.
 */
#include "session/SessionCore.h"

#include "runtime/Errors.h"
#include "runtime/Executor.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "session/CommandQueue.h"
#include "session/ControlArbiter.h"
#include "session/RidePersistence.h"
#include "session/StorableProgram.h"
#include "session/TelemetryRing.h"
#include "store/JournalWriter.h"
#include "store/Paths.h"
#include "store/SessionRestore.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace taldo::session {

using namespace std::chrono_literals;

namespace {

constexpr runtime::Duration journalFlushInterval = 5s;
constexpr std::size_t ringCapacity = 4096;

struct CallJob final : runtime::Executor::Job {
    explicit CallJob(std::function<void()> f) : fn(std::move(f)) {}
    void run() override { fn(); }
    std::function<void()> fn;
};

// The function may run after its poster is gone, so the callers here capture weak pointers and
// lock them inside it.
void postOn(const std::shared_ptr<runtime::Executor> &executor, std::function<void()> fn)
{
    executor->post(std::make_unique<CallJob>(std::move(fn)));
}

// Needs both thresholds above zero; the negated comparisons turn away NaN as well. Without them
// the ride has no W' balance.
std::optional<core::WBal> wbalOf(const core::TrainerProgram &program)
{
    const auto cp = program.threshold("cp");
    const auto wPrime = program.threshold("wprime");
    if (!cp || !wPrime || !(*cp > 0) || !(*wPrime > 0))
        return std::nullopt;
    // A recovery scale that is zero, negative or not finite falls back to 1 instead of disabling
    // the balance.
    double recovery = program.wbal_model ? program.wbal_model->recovery_scale : 1;
    if (!std::isfinite(recovery) || recovery <= 0)
        recovery = 1;
    return core::WBal(*cp, *wPrime, recovery);
}

// Takes the offset in force at that instant, so daylight saving is included: 7,200 s gives 120.
std::int64_t utcOffsetMinutes(std::int64_t wallMs)
{
    return QDateTime::fromMSecsSinceEpoch(wallMs).offsetFromUtc() / 60;
}

// The sender task: one command at a time, the next only once the previous
// was answered; the answer goes back to the session while it exists.
QCoro::Task<> sendCommands(std::shared_ptr<CommandQueue> queue, std::weak_ptr<SessionCore> session,
                           QPointer<ble::DeviceManager> devices, std::shared_ptr<LatencyMeter> meter,
                           std::shared_ptr<SessionClock> clock,
                           std::function<void(SessionCore &, const ble::TrainerCommand &,
                                              std::optional<core::blecodec::ControlResult>)>
                               finished)
{
    // Ends when the queue gives no further job.
    while (auto job = co_await queue->next()) {
        // Jobs are taken one by one, so on reaching a barrier every command queued before it has
        // been answered or given up.
        if (auto *barrier = std::get_if<CommandJob::Barrier>(&job->value)) {
            barrier->done.complete();
            continue;
        }
        // Copied out of the job because the command is needed again after the wait, when the
        // answer is reported.
        const auto send = std::get<CommandJob::Send>(job->value);
        // Measured before the hop to the device layer, so it covers the time from the rider's
        // action through the queue, not the trainer's answer.
        meter->record(LatencyMeter::Stage::actionToOS, clock->system().now() - send.issued);
        std::optional<core::blecodec::ControlResult> result;
        // The pointer turns null when the manager is destroyed. `result` then stays empty, which
        // commandFinished() takes as no answer.
        if (auto *manager = devices.data()) {
            try {
                auto task = runtime::callOn(manager, [manager, command = send.command] { return manager->send(command); });
                result = co_await std::move(task);
            } catch (const runtime::BrokenPromiseError &) {
                // The device layer is gone: no answer.
            }
        }
        // Locked only after the answer is in, so a slow trainer does not prolong the session's
        // life.
        if (auto self = session.lock())
            finished(*self, send.command, result);
    }
}

// The persistence task; the journal is let go on its own thread once closed.
QCoro::Task<> persistRide(std::shared_ptr<store::JournalWriter> journal, store::RideRepository rides,
                          RidePersistence::ErrorCallback onError, runtime::Channel<PersistJob> jobs, core::Uuid rideId)
{
    // Gets a copy of the journal pointer; the one kept here holds the writer until run() has
    // closed it.
    auto run = RidePersistence::run(journal, std::move(rides), std::move(onError), std::move(jobs), rideId);
    co_await std::move(run);
    // Taken before the move below empties `journal`; it names the thread on which the release has
    // to run.
    auto *writer = journal.get();
    try {
        auto release = runtime::callOn(writer, [journal = std::move(journal)]() mutable { journal.reset(); });
        co_await std::move(release);
    } catch (const runtime::BrokenPromiseError &) {
        // The storage thread is gone, and the writer with it.
    }
}

// Runs `task`, then completes `done` when the other task counted in `left` has ended too.
QCoro::Task<> counted(QCoro::Task<> task, std::shared_ptr<int> left, runtime::Completion<> done)
{
    // Failure counts as an end too: without the countdown in the handler, a wait on `done` would
    // hang after an exception. With two tasks `left` goes from 2 to 1 to 0, and the one reaching 0
    // completes `done`. The plain int requires both tasks to count down on the same thread.
    try {
        co_await std::move(task);
    } catch (...) {
        if (--*left == 0)
            done.complete();
        throw;
    }
    if (--*left == 0)
        done.complete();
}

} // namespace

// Everything the initializer works out before the session exists.
struct SessionCore::Start {
    core::Uuid rideId;
    QPointer<ble::DeviceManager> devices;
    // Optional, like `player`, so that a Start can exist before its parts are known. The
    // constructor dereferences both unchecked, so create() must fill them first.
    std::optional<store::RideRepository> rides;
    std::shared_ptr<SessionClock> clock;
    std::filesystem::path fitPath;
    runtime::Sender<PersistJob> persist;
    // The zero point of monotonicNs(), and the first instant given to the arbiter.
    runtime::MonotonicTime origin;
    core::TrainerProgram program;
    core::LiveRules rules;
    MaxEffortMode maxEffort;
    std::set<std::int64_t> maxEffortSteps;
    PausePolicy pausePolicy;
    DropPolicy dropPolicy;
    std::optional<core::SessionPlayer> player;
    store::RideRecord record;
    store::RideState rideState;
    std::optional<TestControl> testControl;
    std::optional<core::WBal> wbal;
    std::optional<core::QV7Live> qv7;
    std::int64_t wallMs;
    std::int64_t journaledSamples;
};

// m_mode and m_arbiter read the members m_record and m_rules, not `s`, whose record has been moved
// from by then. This relies on those members being declared earlier in the class.
SessionCore::SessionCore(Start s)
    : m_rideId(s.rideId), m_meter(std::make_shared<LatencyMeter>()), m_devices(s.devices), m_rides(*s.rides),
      m_clock(s.clock), m_ring(std::make_shared<TelemetryRing>(ringCapacity)), m_fitPath(s.fitPath),
      m_persist(s.persist), m_commands(std::make_shared<CommandQueue>()), m_origin(s.origin),
      m_program(std::move(s.program)), m_rules(s.rules), m_maxEffort(s.maxEffort),
      m_maxEffortSteps(std::move(s.maxEffortSteps)), m_pausePolicy(s.pausePolicy), m_dropPolicy(s.dropPolicy),
      m_player(std::move(*s.player)), m_record(std::move(s.record)), m_rideState(s.rideState),
      m_arbiter(m_rules.stale_s, s.origin), m_mode(m_record.mode), m_testControl(s.testControl),
      m_failover(FailoverParams{}), m_power3(powerWindow()), m_wbal(std::move(s.wbal)), m_qv7(std::move(s.qv7)),
      m_bridge(s.rideId, s.persist, s.journaledSamples)
{
    // Keeps just the newest snapshot, so a slow reader skips to the current state and never holds
    // up publish().
    auto [sink, snapshots] = runtime::Channel<Snapshot>::make(runtime::Buffering::newestOnly());
    m_snapshotSink = std::move(sink);
    m_snapshots = std::move(snapshots);
    // Starts from the player's own step, so the first commit of a restored ride does not see a
    // step change that never took place.
    m_committedStep = m_player.state().step;
    m_lastTickWall = s.wallMs;
    m_lastTickMono = s.origin;
}

// Finishing the two queues is what lets the detached tasks end. Jobs already queued for storage
// are still handled, since that task owns its journal and its end of the channel.
SessionCore::~SessionCore()
{
    if (m_timer)
        m_timer->cancel();
    m_ingest.request_stop();
    if (m_deferred)
        m_deferred->request_stop();
    m_persist.finish();
    m_commands->finish();
    m_snapshotSink.finish();
}

// Suspends several times, while the journal opens and while the devices answer. The session is not
// ticking during any of these waits, because the timer is created last.
QCoro::Task<std::shared_ptr<SessionCore>> SessionCore::create(Options o)
{
    Start s{};
    s.devices = o.devices;
    s.clock = o.clock;
    // A new ride's program is first made storable, so that its record can
    // always be written; a resumed one comes from a record already stored.
    s.program = o.restore ? o.restore->record.program : storableProgram(o.program);
    // A metabolic visit is not run as a test, even when its program is one.
    const bool isTest = !o.isMetabolicVisit && s.program.isTest();
    if (isTest)
        s.program = s.program.ergNormalised();
    s.rules = core::LiveRules::fromDictionary(s.program.rules);
    // Asks the program and not `isTest`, so a test program ridden as a metabolic visit goes
    // without the cadence watch too.
    const bool watchCadence = !s.program.isTest();
    const auto ridesDirectory = o.ridesDirectory ? *o.ridesDirectory : store::Paths::ridesDirectory(o.athleteId);
    s.wallMs = s.clock->wallMs();

    std::vector<core::FitSample> restoredSamples;
    if (!o.restore) {
        s.player.emplace(s.program.steps, s.rules, s.program.road ? s.program.road->params() : std::nullopt);
        s.player->setWatchCadence(watchCadence);
        s.record.id = core::Uuid::random();
        s.record.athleteId = o.athleteId;
        s.record.state = store::RideState::ready;
        s.record.program = s.program;
        s.record.ftpUsedW = s.program.ftp_used_w;
        // A test starts in ERG, a program without steps in simulation and any other in ERG.
        s.record.mode = isTest                  ? store::ControlMode::erg
                        : s.program.steps.empty() ? store::ControlMode::sim
                                                  : store::ControlMode::erg;
        s.record.utcOffsetMin = utcOffsetMinutes(s.wallMs);
        s.record.updatedAt = core::Instant::fromUnixMilliseconds(s.wallMs);
    } else {
        auto restored = store::SessionRestore::restoredPlayer(s.program, s.rules, *o.restore, s.wallMs, watchCadence);
        s.player = std::move(restored.player);
        restoredSamples = std::move(restored.samples);
        s.record = o.restore->record;
        // Puts the program as prepared above into the stored record, so the record and the player
        // agree on the steps.
        s.record.program = s.program;
        // The journal's events are merged in, as the stored record may be older than the journal.
        s.record.overlay = store::SessionRestore::mergedOverlay(s.record.overlay, o.restore->events);
    }
    // Whatever is not ready opens as paused, so a ride restored from a running state waits for
    // start() before it goes on.
    s.rideState = s.player->state().status == core::PlayerStatus::ready ? store::RideState::ready
                                                                        : store::RideState::paused;
    // Used for the opening journal line only; a new ride counts as coming from idle.
    const store::RideState openedFrom = o.restore ? o.restore->record.state : store::RideState::idle;
    s.rideId = s.record.id;
    s.rides.emplace(o.store);
    s.fitPath = store::Paths::fit(s.rideId, ridesDirectory);
    s.maxEffort = o.maxEffortMode;
    if (!isTest)
        s.maxEffortSteps = ControlArbiter::maxEffortSteps(s.program, o.isMetabolicVisit);
    s.pausePolicy = o.pausePolicy;
    s.dropPolicy = o.dropPolicy;
    // The test control is not stored by itself: it is worked out again from the record's mode,
    // which setTestControl() keeps in step with it.
    if (isTest)
        s.testControl = s.record.mode == store::ControlMode::free ? TestControl::free : TestControl::erg;
    s.wbal = wbalOf(s.program);
    if (o.metabolic)
        s.qv7.emplace(*o.metabolic);
    s.origin = s.clock->now();
    // Tells the bridge how many samples the restored ride already has; 0 for a new one.
    s.journaledSamples = static_cast<std::int64_t>(restoredSamples.size());

    // The journal lives on the storage thread and is deleted there; its flush
    // timer runs on the session's clock, kept alive until then.
    auto journalPath = store::Paths::journal(s.rideId, ridesDirectory);
    auto open = runtime::callOn(o.store.writer()->writerHome(), [journalPath, clock = s.clock] {
        return std::shared_ptr<store::JournalWriter>(
            new store::JournalWriter(journalPath, journalFlushInterval, clock->system()),
            [clock](store::JournalWriter *writer) {
                // The last reference may be dropped on another thread, so deletion is then queued
                // to the writer's own. The captured clock outlives the writer, whose flush timer
                // uses it.
                if (runtime::isOnHome(writer))
                    delete writer;
                else
                    QMetaObject::invokeMethod(writer, [writer, clock] { delete writer; }, Qt::QueuedConnection);
            });
    });
    auto journal = co_await std::move(open);

    // Unbounded, so no job is dropped and the session never waits for storage when sending one.
    auto [persist, jobs] = runtime::Channel<PersistJob>::make(runtime::Buffering::unbounded());
    s.persist = std::move(persist);
    const bool restoring = o.restore.has_value();
    // A task that locks its weak pointer may end up with the last reference on another thread; the
    // session is then deleted later on its own.
    std::shared_ptr<SessionCore> core(new SessionCore(std::move(s)), [](SessionCore *session) {
        if (runtime::isOnHome(session))
            delete session;
        else
            session->deleteLater();
    });

    // Stays invalid when there is neither a given stream nor a device layer, and startTasks() then
    // starts no telemetry. Subscribing comes before the queries below, so a change made in between
    // is still in the stream.
    runtime::Channel<ble::DeviceEvent> events;
    if (o.events)
        events = std::move(*o.events);
    else if (auto *manager = core->m_devices.data())
        try {
            auto subscribe = runtime::callOn(manager, [manager] { return manager->subscribe(); });
            events = co_await std::move(subscribe);
        } catch (const runtime::BrokenPromiseError &) {
            // No device layer: a ride without devices.
        }
    core->startTasks(std::move(journal), std::move(jobs), std::move(events));

    std::vector<ble::RememberedDevice> connected;
    if (auto *manager = core->m_devices.data()) {
        try {
            auto ask = runtime::callOn(manager, [manager] { return manager->connected(); });
            connected = co_await std::move(ask);
            auto askAssigned = runtime::callOn(manager, [manager] { return manager->assigned(); });
            const auto assigned = co_await std::move(askAssigned);
            for (const auto slot : assigned) {
                auto askStatus = runtime::callOn(manager, [manager, slot] { return manager->status(slot); });
                const auto status = co_await std::move(askStatus);
                // An assigned slot without a status gets no view; one can still come from later
                // events.
                if (!status)
                    continue;
                // The arbiter keeps its own status for each slot, so it is told separately from
                // the view.
                core->m_arbiter.setStatus(slot, *status);
                auto askCapabilities = runtime::callOn(manager, [manager, slot] { return manager->capabilities(slot); });
                const auto capabilities = co_await std::move(askCapabilities);
                auto askBattery = runtime::callOn(manager, [manager, slot] { return manager->battery(slot); });
                const auto battery = co_await std::move(askBattery);
                SensorView view{slot, {}, *status};
                for (const auto &device : connected)
                    if (device.slot == slot) {
                        view.name = device.name;
                        break;
                    }
                // Control and cadence route are filled in for the trainer alone, while the model
                // is taken from any sensor that has capabilities.
                const bool trainer = slot == ble::SensorSlot::trainer && capabilities;
                if (trainer) {
                    view.controllable = capabilities->erg || capabilities->resistance || capabilities->simulation;
                    view.cadenceRoute = capabilities->cadenceRoute;
                }
                view.battery = battery;
                if (capabilities)
                    view.model = capabilities->model;
                core->m_sensors[slot] = view;
            }
        } catch (const runtime::BrokenPromiseError &) {
            // The device layer went away meanwhile: the ride goes on without it.
        }
    }
    core->rememberDevices(connected);

    // A new ride always journals its step from idle to ready. A restored one does so only if its
    // state differs, such as from running to paused.
    if (!restoring || openedFrom != core->m_rideState)
        core->journal(store::journal::Transition{openedFrom, core->m_rideState, core->monotonicNs(),
                                                 core->m_lastTickWall});
    // Must precede the upsert so that the stored row carries the state the ride was opened in.
    core->m_record.state = core->m_rideState;
    core->upsertRecord();
    // The tick's clock-jump check measures from here, where ticking begins:
    // opening the journal and asking the devices may take seconds (the
    // storage thread still writing the ride before), and the first tick
    // would take that wait for a jump and pause a ride just started.
    core->m_lastTickWall = core->m_clock->wallMs();
    core->m_lastTickMono = core->m_clock->now();
    // The session owns the timer, so a strong pointer in the handler would keep the two alive
    // through each other.
    core->m_timer = core->m_clock->schedule(1s, [weak = core->weak_from_this()] {
        if (auto self = weak.lock())
            self->tick();
    });
    core->publish({});
    co_return core;
}

void SessionCore::startTasks(std::shared_ptr<store::JournalWriter> journal, runtime::Channel<PersistJob> jobs,
                             runtime::Channel<ble::DeviceEvent> events)
{
    // weak_from_this() gives an empty pointer inside a constructor, which is why the tasks are
    // started from create() once a shared pointer exists.
    const std::weak_ptr<SessionCore> weak = weak_from_this();
    // Failure texts reach the session one at a time, in the order reported.
    auto onError = [weak, executor = runtime::Executor::current()](const std::optional<std::string> &text) {
        postOn(executor, [weak, text] {
            if (auto self = weak.lock())
                self->setStorageError(text);
        });
    };
    // Matches the two counted tasks below and must change with their number. The telemetry task is
    // not counted, so m_windDown does not wait for it.
    auto left = std::make_shared<int>(2);
    runtime::detach(counted(persistRide(std::move(journal), m_rides, std::move(onError), std::move(jobs), m_rideId),
                            left, m_windDown),
                    "ride persistence", runtime::lcSession);
    runtime::detach(counted(sendCommands(m_commands, weak, m_devices, m_meter, m_clock,
                                         [](SessionCore &self, const ble::TrainerCommand &command,
                                            std::optional<core::blecodec::ControlResult> result) {
                                             self.commandFinished(command, result);
                                         }),
                            left, m_windDown),
                    "ride commands", runtime::lcSession);
    // The notification is posted to the session's executor and not run in place, so
    // drainTelemetry() touches the session's state only there.
    if (events.isValid())
        runtime::detach(TelemetryRing::ingest(std::move(events), m_ring,
                                              [weak, executor = runtime::Executor::current()] {
                                                  postOn(executor, [weak] {
                                                      if (auto self = weak.lock())
                                                          self->drainTelemetry();
                                                  });
                                              },
                                              m_ingest.get_token()),
                        "ride telemetry", runtime::lcSession);
}

// Puts `fn` on the current executor for a later turn and drops it if the session is gone by then.
// It therefore has to be called from the session's own thread.
void SessionCore::later(std::function<void(SessionCore &)> fn)
{
    postOn(runtime::Executor::current(), [weak = weak_from_this(), fn = std::move(fn)] {
        if (auto self = weak.lock())
            fn(*self);
    });
}

// The test the rider's commands make first. It turns false as soon as closing begins, before the
// session has ended.
bool SessionCore::isLive() const
{
    return !m_ended && !m_closing &&
           (m_rideState == store::RideState::ready || m_rideState == store::RideState::running ||
            m_rideState == store::RideState::paused);
}

void SessionCore::setStorageError(const std::optional<std::string> &text)
{
    // An unchanged text publishes no snapshot.
    if (text == m_storageError)
        return;
    m_storageError = text;
    publish({});
}

// Stops the sources of new work: telemetry, ticks and the deferred command. A repeated call does
// nothing. The storage and command queues stay open until the destructor, so the ride's last
// writes can still be sent.
void SessionCore::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_ingest.request_stop();
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    if (m_deferred) {
        // Stopping wakes the sleeping task, which still calls sendDeferred(); that sends nothing,
        // because isLive() is false by now.
        m_deferred->request_stop();
        m_deferred.reset();
    }
}

// Journal lines and record updates share one queue, so they reach storage in the order in which
// they were sent.
void SessionCore::journal(store::JournalEvent event) { m_persist.send(PersistJob{PersistJob::Journal{std::move(event)}}); }

void SessionCore::upsertRecord()
{
    // Brings the record up to date from the player first, so callers need to set only what the
    // player, the mode and the time do not give.
    PersistenceBridge::fillRecord(m_record, m_player, m_mode, m_clock->wallMs());
    m_persist.send(PersistJob{PersistJob::Upsert{m_record}});
}

std::uint64_t SessionCore::monotonicNs() const
{
    const auto d = m_clock->now() - m_origin;
    // A negative difference would wrap to a huge number in the unsigned result, so it becomes 0.
    return d.count() > 0 ? static_cast<std::uint64_t>(d.count()) : 0;
}

QCoro::Task<> SessionCore::commandBarrier()
{
    runtime::Completion<> done;
    // A queue that no longer takes jobs would never complete the barrier, so the wait is skipped
    // when the push is refused.
    if (m_commands->push(CommandJob{CommandJob::Barrier{done}}))
        co_await done.wait();
}

QCoro::Task<std::optional<std::string>> SessionCore::persistBarrier(bool sync) { return m_bridge.persistBarrier(sync); }

QCoro::Task<std::optional<std::string>> SessionCore::closeJournal() { return m_bridge.closeJournal(); }

QCoro::Task<std::optional<std::string>> SessionCore::terminalWrite(std::function<PersistJob(PersistJob::Answer)> job)
{
    return m_bridge.terminalWrite(std::move(job));
}

QCoro::Task<> SessionCore::flush()
{
    // Commands come first: the storage barrier is queued only after they have been dealt with, so
    // it also covers journal lines sent in the meantime.
    co_await commandBarrier();
    co_await persistBarrier(true);
}

// Both hooks own the session and keep it alive for as long as the observer holds them. Each moves
// to the session's thread before touching it.
SleepObserver::Ride SessionCore::sleepHooks(std::shared_ptr<SessionCore> core)
{
    return {[core]() -> QCoro::Task<> {
                auto task = runtime::callOn(core.get(), [core]() -> QCoro::Task<> {
                    // willSleep() only queues its flush; the barrier after it makes the hook wait
                    // until storage has worked through the queue.
                    core->willSleep();
                    co_await core->persistBarrier(true);
                });
                co_await std::move(task);
            },
            [core]() -> QCoro::Task<> {
                auto task = runtime::callOn(core.get(), [core] { core->wake(true); });
                co_await std::move(task);
            }};
}

} // namespace taldo::session
