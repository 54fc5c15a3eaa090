#pragma once

#include "ble/DeviceEvent.h"
#include "ble/DeviceManager.h"
#include "ble/RememberedDevice.h"
#include "ble/SensorSlot.h"
#include "ble/TrainerCommand.h"
#include "core/fit/FitActivity.h"
#include "core/metabolic/QV7.h"
#include "core/metabolic/QV7Live.h"
#include "core/player/Notice.h"
#include "core/player/Reading.h"
#include "core/player/Rolling.h"
#include "core/player/SessionPlayer.h"
#include "core/player/WBal.h"
#include "core/program/LiveRules.h"
#include "core/program/TrainerProgram.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"
#include "session/CommandGate.h"
#include "session/CommandJob.h"
#include "session/ControlInput.h"
#include "session/DropPolicy.h"
#include "session/Failover.h"
#include "session/FailoverView.h"
#include "session/Fuel.h"
#include "session/LatencyMeter.h"
#include "session/Metric.h"
#include "session/PersistJob.h"
#include "session/PersistenceBridge.h"
#include "session/PowerMatch.h"
#include "session/PowerMatchView.h"
#include "session/PowerSource.h"
#include "session/Primary.h"
#include "session/SensorView.h"
#include "session/SessionClock.h"
#include "session/SessionError.h"
#include "session/SleepObserver.h"
#include "session/Snapshot.h"
#include "session/SourceArbiter.h"
#include "session/TempView.h"
#include "session/TestControl.h"
#include "store/Database.h"
#include "store/Recovery.h"
#include "store/RideRecord.h"
#include "store/RideRepository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::store {
class JournalWriter;
}

namespace taldo::session {

class CommandQueue;
class TelemetryRing;

// The name of the ride session's module.
struct TrainerSessionModule {
    TrainerSessionModule() = delete;
    static constexpr std::string_view name = "TrainerSession";
};

// The actor of one ride, from the moment a workout is attached until it is
// finished or discarded. It owns the player, the ride record, the arbiters
// and every decision of the ride: once a second it takes in what the
// sensors said, picks the sources, advances the player on the whole wall
// second, decides and rate-limits the trainer command, journals and stores
// the new second and publishes a Snapshot. The athlete's stamped commands
// change the ride between ticks; finishing writes and verifies the FIT file.
//
// Home: the thread that created it (the session thread), which runs an event
// loop; every member below is called there (others reach it through
// runtime::callOn). snapshots(), rideId(), meter() and program() never change
// and may be read from anywhere. It never waits on storage or devices:
// journal lines, chunks and record writes go to the persistence task, trainer
// commands to the sender task, in order, on unbounded queues.
//
// Its tasks (tick, ingest, drains, persistence, sender, deferred send) hold it
// weakly; the holder of the shared_ptr decides its lifetime. Releasing it
// cancels the timer, the ingest and the deferred send, then ends the
// persistence queue (whose task writes what is left, retries once and
// closes the journal), the command queue (whose task sends what is left)
// and the snapshot stream, in that order.
class SessionCore final : public QObject, public std::enable_shared_from_this<SessionCore> {
public:
    // What one source gives for each metric.
    struct SourceLast {
        // Rolling mean, W.
        std::optional<double> power{};
        std::optional<std::int64_t> cadence{};
        std::optional<std::int64_t> hr{};
        friend bool operator==(const SourceLast &, const SourceLast &) = default;
    };

    // Build it first and move it into create(): g++ 12 destroys an aggregate
    // temporary written inside a co_await expression twice.
    struct Options {
        // Ignored for a resumed ride: the recovered record's program is ridden.
        core::TrainerProgram program;
        // Must outlive the session's sender task.
        QPointer<ble::DeviceManager> devices;
        store::Database store;
        std::string athleteId;
        std::shared_ptr<SessionClock> clock;
        std::optional<core::QV7Profile> metabolic{};
        // How max-effort steps drive the trainer (sim or resistance, and its value).
        MaxEffortMode maxEffortMode{};
        PausePolicy pausePolicy{};
        DropPolicy dropPolicy = DropPolicy::keepTimeline;
        // A ride rebuilt after a crash, to be resumed.
        std::optional<store::RecoveredRide> restore{};
        // A metabolic visit is not ridden as a test.
        bool isMetabolicVisit = false;
        // Where the journal and the FIT file go; the athlete's rides folder when absent.
        std::optional<std::filesystem::path> ridesDirectory{};
        // The device events to read; a new subscription to `devices` when absent.
        std::optional<runtime::Channel<ble::DeviceEvent>> events{};
    };

    // What a finished ride leaves.
    struct Finished {
        store::RideRecord record;
        // The bytes of the verified FIT file.
        std::vector<std::uint8_t> fit;
    };

    // A new ride, or a resumed one. Runs on the session thread. Fails with the
    // journal writer's error when the journal cannot be opened; then nothing
    // has been started or written.
    static QCoro::Task<std::shared_ptr<SessionCore>> create(Options options);
    ~SessionCore() override;

    // Keeps only the newest snapshot; ends when the session is released.
    runtime::Channel<Snapshot> &snapshots() { return m_snapshots; }
    const core::Uuid &rideId() const { return m_rideId; }
    const std::shared_ptr<LatencyMeter> &meter() const { return m_meter; }
    const core::TrainerProgram &program() const { return m_program; }
    // Completes once the session has been released and its persistence and
    // sender tasks have ended: every queued write done and the journal
    // closed, every queued command sent. Take a copy before releasing.
    const runtime::Completion<> &windDown() const { return m_windDown; }

    // Not ended, not closing, and ready, running or paused.
    bool isLive() const;
    std::optional<Snapshot> currentSnapshot() const { return m_latestSnapshot; }
    std::map<LatencyMeter::Stage, LatencyStats> latency() const { return m_meter->snapshot(); }
    const store::RideRecord &record() const { return m_record; }
    const core::SessionPlayer &player() const { return m_player; }
    store::RideState rideState() const { return m_rideState; }
    // The sender's queue: what still waits, and how many set-points a newer one replaced.
    const CommandQueue &commandQueue() const { return *m_commands; }

    // The athlete's commands; `issuedAt` is the continuous clock's instant of
    // the action. A command that does not apply changes nothing and
    // publishes nothing.
    void start(runtime::MonotonicTime issuedAt);
    void pause(runtime::MonotonicTime issuedAt);
    void toggle(runtime::MonotonicTime issuedAt);
    void skip(runtime::MonotonicTime issuedAt);
    void extend(runtime::MonotonicTime issuedAt);
    void repeat(runtime::MonotonicTime issuedAt);
    void lap(runtime::MonotonicTime issuedAt);
    // Bumps move one step by the sign of `step`, whatever its size.
    void bumpIntensity(std::int64_t step, runtime::MonotonicTime issuedAt);
    void bumpWatts(std::int64_t step, runtime::MonotonicTime issuedAt);
    void bumpGrade(std::int64_t step, runtime::MonotonicTime issuedAt);
    void bumpResistance(std::int64_t step, runtime::MonotonicTime issuedAt);
    void setMode(store::ControlMode mode, runtime::MonotonicTime issuedAt);
    void setTestControl(TestControl control, runtime::MonotonicTime issuedAt);
    void setPrimary(Metric metric, std::optional<ble::SensorSlot> slot, runtime::MonotonicTime issuedAt);
    void setRoomTemp(std::optional<double> celsius);
    void setPowerSource(PowerSource source, runtime::MonotonicTime issuedAt);
    void setPowerMatch(bool on, runtime::MonotonicTime issuedAt);

    // The computer is going to sleep: pauses a running workout and asks the
    // journal to sync.
    void willSleep();
    // The computer woke: pauses the workout as of the last tick if it still
    // runs, records the gap once and restarts the tick's timing from now.
    void wake(bool afterSleep);
    // What a SleepObserver calls, from any thread: the pause before sleep
    // returns once the journal is on disk.
    static SleepObserver::Ride sleepHooks(std::shared_ptr<SessionCore> core);

    // Shows a persistence failure (absent when writing works again); publishes on a change.
    void setStorageError(const std::optional<std::string> &text);
    // Stops the timer, the ingest and the deferred send; queued writes and commands still go out.
    void end();

    // Stops the trainer, writes the last samples, encodes, writes and verifies
    // the FIT file, builds the summary and saves the record as saved locally.
    // Throws SessionError: notActive when not admissible (nothing changes),
    // storage(...) or fitVerificationFailed(...) on a failure, which leaves
    // the ride finishing, to be finished again.
    QCoro::Task<Finished> finish();
    // Marks the ride aborted, drops its samples from the store and removes its FIT file.
    QCoro::Task<> discard();
    // Waits until every command and persistence job queued so far is done and the journal synced.
    QCoro::Task<> flush();

    // Each returns once every job queued before it is done.
    QCoro::Task<> commandBarrier();
    // The worker's answer: nothing when nothing is left unwritten.
    QCoro::Task<std::optional<std::string>> persistBarrier(bool sync);
    QCoro::Task<std::optional<std::string>> closeJournal();
    QCoro::Task<std::optional<std::string>> terminalWrite(std::function<PersistJob(PersistJob::Answer)> job);

    // Nanoseconds since the session began, never negative.
    std::uint64_t monotonicNs() const;
    // The journal's text of a command: "setPower(250)", "setResistance(40.0)", ...
    static std::string describe(const ble::TrainerCommand &command);
    // The Spanish words of a command: "ERG 250 W", "Resistencia 40,0 %", ...
    static std::string words(const ble::TrainerCommand &command);
    // The serial number of a ride's FIT file: the first 8 hex digits of its id; never 0.
    static std::uint32_t serial(const core::Uuid &rideId);
    // The product name written into FIT files.
    static constexpr std::string_view productName = "TALDO Trainer";

private:
    struct Start;
    explicit SessionCore(Start start);

    // Tasks beside the actor.
    void startTasks(std::shared_ptr<store::JournalWriter> journal, runtime::Channel<PersistJob> jobs,
                    runtime::Channel<ble::DeviceEvent> events);
    // Runs `fn` later on this thread when the session still exists.
    void later(std::function<void(SessionCore &)> fn);

    // Tick and transitions.
    void tick();
    void syncRideState();
    void transition(store::RideState to, bool upsert);
    void journalNotices(std::int64_t ms);
    void overlay(store::OverlayEvent event);
    void recorded(const core::Reading &reading);
    void journal(store::JournalEvent event);
    void upsertRecord();

    // Commands.
    void commit(runtime::MonotonicTime issuedAt, bool force, bool bypassRate, bool fromUI);
    store::OverlayEvent overlayEvent(std::int64_t t, std::string kind, std::optional<double> value = std::nullopt) const;
    // Pause or wake: re-decides the trainer command at once and stores a step change.
    void recommit();

    // Control.
    void applyControl(bool force, bool bypassRate, runtime::MonotonicTime issuedAt);
    void send(const ble::TrainerCommand &command, runtime::MonotonicTime issuedAt);
    void scheduleDeferred(bool ramp);
    void sendDeferred();
    void commandFinished(const ble::TrainerCommand &command, std::optional<core::blecodec::ControlResult> result);
    bool powerMatchAvailable() const;
    MatchOut stepMatch(const core::Reading &reading);
    bool rampStep() const;
    // The command the ride is trying to have in force: the one last let
    // through the gate, or the one that failed and is to be sent again.
    std::optional<ble::TrainerCommand> wantedCommand() const;
    // The trainer has accepted the command the ride wants and still holds it.
    bool trainerConfirmed() const;
    bool trainerConnected() const;

    // Telemetry.
    std::vector<runtime::MonotonicTime> drain();
    void drainTelemetry();
    std::vector<core::Notice> applyDropPolicy();
    void refreshDeviceNames();
    void rememberDevices(const std::vector<ble::RememberedDevice> &devices);
    SensorView &viewOf(ble::SensorSlot slot, ble::DeviceStatus status);

    // Sources and reading.
    std::vector<ble::SensorSlot> sortedSlots() const;
    std::optional<ble::CadenceRoute> trainerRoute() const;
    std::vector<Switch> stepFailover(runtime::MonotonicTime at);
    FailoverView noteSwitches(const std::vector<Switch> &switches, std::int64_t at);
    ActiveSources actives() const;
    core::Reading read(runtime::MonotonicTime at) const;
    core::Reading latestReading() const;
    TempView tempView(const core::Reading &reading, runtime::MonotonicTime at) const;
    std::string sourceWord(const std::string &id) const;
    std::optional<ble::SensorSlot> meterSlot() const;
    bool ergBlocked() const;

    // Publication.
    void publish(const std::vector<runtime::MonotonicTime> &telemetry);
    PowerMatchView powerMatchView() const;
    std::map<Channel, std::vector<SourceValue>> channels() const;
    std::vector<SensorView> sensorViews(runtime::MonotonicTime at) const;
    void readChannels(runtime::MonotonicTime at);
    std::int64_t powerWindow() const;

    // Finishing.
    core::FitActivity fitActivity() const;
    void stopTrainer();
    void failClosing(const SessionError &error);

    // Fixed at creation.
    const core::Uuid m_rideId;
    const std::shared_ptr<LatencyMeter> m_meter;
    const QPointer<ble::DeviceManager> m_devices;
    const store::RideRepository m_rides;
    const std::shared_ptr<SessionClock> m_clock;
    const std::shared_ptr<TelemetryRing> m_ring;
    const std::filesystem::path m_fitPath;
    runtime::Sender<Snapshot> m_snapshotSink;
    runtime::Channel<Snapshot> m_snapshots;
    runtime::Sender<PersistJob> m_persist;
    const std::shared_ptr<CommandQueue> m_commands;
    runtime::Completion<> m_windDown;
    const runtime::MonotonicTime m_origin;
    const core::TrainerProgram m_program;
    const core::LiveRules m_rules;
    const MaxEffortMode m_maxEffort;
    const std::set<std::int64_t> m_maxEffortSteps;
    const PausePolicy m_pausePolicy;
    const DropPolicy m_dropPolicy;

    // The ride.
    core::SessionPlayer m_player;
    store::RideRecord m_record;
    store::RideState m_rideState;
    SourceArbiter m_arbiter;
    CommandGate m_gate;
    std::optional<ble::TrainerCommand> m_lastAccepted;
    // What the trainer holds as far as the ride knows: the last command it
    // accepted, until a loss of control, a refusal, a reset or a drop leaves
    // it holding nothing of ours.
    std::optional<ble::TrainerCommand> m_inForce;
    store::ControlMode m_mode;
    std::optional<TestControl> m_testControl;
    double m_grade = 0;
    double m_resistance = 30;
    PowerSource m_powerSource = PowerSource::trainer;
    Primary m_primary;
    Failover m_failover;
    FailoverView m_failoverView;
    std::optional<double> m_roomManual;
    PowerMatch m_powerMatch;
    bool m_powerMatchOn = false;
    MatchOut m_matchOut;
    bool m_forceControl = false;
    std::optional<ble::TrainerCommand> m_retriedCommand;
    std::int64_t m_committedStep = 0;
    core::Rolling m_power3;
    std::optional<double> m_power3s;
    std::map<ble::SensorSlot, core::Rolling> m_srcPower3;
    std::map<ble::SensorSlot, SourceLast> m_srcLast;
    std::optional<core::WBal> m_wbal;
    std::optional<double> m_wbalValue;
    std::optional<core::QV7Live> m_qv7;
    std::optional<Fuel> m_fuel;
    std::map<ble::SensorSlot, SensorView> m_sensors;
    std::vector<core::Notice> m_notices;
    std::optional<core::Notice> m_lastNotice;
    std::uint64_t m_noticeSeq = 0;
    bool m_clockJumped = false;
    bool m_trainerDropSeen = false;
    bool m_trainerPowerSeen = false;
    bool m_trainerDropPaused = false;
    std::uint64_t m_telemetryReceived = 0;
    std::uint64_t m_telemetryDropped = 0;
    std::uint64_t m_appliedEvents = 0;
    std::optional<std::string> m_storageError;
    std::uint64_t m_version = 0;
    std::optional<Snapshot> m_latestSnapshot;
    std::int64_t m_lastTickWall = 0;
    runtime::MonotonicTime m_lastTickMono;
    std::optional<std::int64_t> m_lastTickAt;
    bool m_sleeping = false;
    PersistenceBridge m_bridge;
    bool m_ended = false;
    bool m_closing = false;
    std::unique_ptr<Cancellable> m_timer;
    std::stop_source m_ingest;
    std::optional<std::stop_source> m_deferred;
};

} // namespace taldo::session
