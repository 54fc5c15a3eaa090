// The arbitration of one ride tick over eight slots, and the diagnostics
// report of six devices with 50 packets each. The ride session's own pieces at
// ride scale: the tick's timing on the real clocks, the persistence worker
// through a 4-hour ride, the verified FIT write and summary at its end, and
// the per-event costs of the telemetry ring, the latency meter and the frame
// coalescer; a whole 4-hour ride of the session over simulated devices, and
// the way of a reading to the snapshot across the ride's threads.

#include "ble/DeviceManager.h"
#include "ble/SensorSlot.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedPowerMeter.h"
#include "ble/sim/SimulatedTrainer.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/fit/FitActivityEncoder.h"
#include "core/structure/Thresholds.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"
#include "runtime/ManualClock.h"
#include "runtime/RealClock.h"
#include "runtime/Tasks.h"
#include "session/DevicePanel.h"
#include "session/DiagnosticsReport.h"
#include "session/Failover.h"
#include "session/FrameCoalescer.h"
#include "session/LatencyMeter.h"
#include "session/ManualClock.h"
#include "session/PersistenceBridge.h"
#include "session/RealClock.h"
#include "session/RidePersistence.h"
#include "session/RideSummaryBuilder.h"
#include "session/SessionCore.h"
#include "session/SourceArbiter.h"
#include "session/TelemetryRing.h"
#include "session/TimerFrameClock.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace taldo;
using ble::DeviceStatus;
using ble::SensorField;
using ble::SensorKind;
using ble::SensorSlot;
using session::Metric;

// Times the parts of a ride session alone and then joined, up to a whole ride in virtual time and
// a short one over real threads. Small benchmarks prepare their input ahead of the timed loop,
// while those that store a ride write into a fresh temporary folder and give their findings as
// counters. Where a session runs, taking it down has a fixed order: the session winds down and is
// released, its devices are removed, the device manager goes, and the folder is deleted once the
// database is closed. This table gives the arbitration benchmark the fields each slot reports.
const std::vector<std::pair<SensorSlot, std::vector<SensorField>>> eightSlots{
    {SensorSlot::trainer, {SensorField::power_w, SensorField::cadence_rpm, SensorField::speed_kmh}},
    {SensorSlot::heart_rate, {SensorField::hr_bpm}},
    {SensorSlot(SensorKind::heart_rate, 2), {SensorField::hr_bpm}},
    {SensorSlot::power, {SensorField::power_w, SensorField::cadence_rpm}},
    {SensorSlot(SensorKind::power, 2), {SensorField::power_w}},
    {SensorSlot::cadence, {SensorField::cadence_rpm, SensorField::speed_kmh}},
    {SensorSlot::core_temp, {SensorField::core_c, SensorField::skin_c, SensorField::hsi}},
    {SensorSlot::room_temp, {SensorField::room_c, SensorField::humidity_pct}},
};

// One tick: the candidates of every metric, a failover step and the reading.
void BM_ArbitrateTick(benchmark::State &state)
{
    const runtime::MonotonicTime origin{std::chrono::hours(1)};
    session::SourceArbiter arbiter(3, origin);
    session::Failover failover;
    for (const auto &[slot, fields] : eightSlots)
        arbiter.setStatus(slot, DeviceStatus::connected);
    std::int64_t tick = 0;
    for (auto _ : state) {
        // Every tick is one second after the last, and all fields get a value stamped with that
        // second. The counter has already moved on when the values are made: the first tick feeds
        // 101, the seventh 100.
        const auto now = origin + std::chrono::seconds(tick++);
        for (const auto &[slot, fields] : eightSlots)
            for (const auto field : fields)
                arbiter.update(slot, field, 100.0 + static_cast<double>(tick % 7), now);
        const auto known = arbiter.knownSlots();
        const auto candidates = arbiter.candidates(now, known, session::Primary::none, session::PowerSource::meter,
                                                   ble::CadenceRoute::ftms);
        // The step comes before the choices are read back, so the reading below is made from
        // sources picked with this tick's candidates. A metric without an active source is not set
        // in the map.
        failover.step(arbiter.seconds(now), candidates);
        session::ActiveSources active;
        for (const auto metric : session::allMetrics())
            if (const auto id = failover.active(metric))
                active[metric] = SensorSlot::fromId(*id);
        benchmark::DoNotOptimize(arbiter.reading(now, known, session::Primary::none, session::PowerSource::meter,
                                                 active, ble::CadenceRoute::ftms));
    }
}
BENCHMARK(BM_ArbitrateTick)->Unit(benchmark::kMicrosecond);

void BM_DiagnosticsReport(benchmark::State &state)
{
    const SensorSlot sixSlots[] = {SensorSlot::trainer, SensorSlot::heart_rate, SensorSlot::power,
                                SensorSlot(SensorKind::power, 2), SensorSlot::cadence, SensorSlot::core_temp};
    const auto t0 = core::Instant::fromUnixSeconds(1721032205.25);
    std::vector<session::DiagnosticsReport::Device> devices;
    std::vector<ble::BleTrace> traces;
    for (const auto &slot : sixSlots) {
        devices.push_back({session::DevicePanel::label(slot), "Dispositivo " + slot.id(), "Fabricante", "Modelo",
                           "ERG, potencia"});
        ble::BleTrace trace;
        trace.slot = slot;
        trace.characteristic = core::blecodec::BLECharacteristic::indoorBikeData();
        // Set by hand to agree with the packets below: fifty of them, each with ten bytes of text
        // in hexadecimal.
        trace.count = 50;
        trace.bytes = 10;
        // Packets are a quarter of a second apart, so the last one is stamped 12.25 seconds after
        // t0.
        for (int i = 0; i < 50; ++i)
            trace.packets.push_back({"44 02 5a 0b b4 00 c8 00 00 00", {}, t0 + 0.25 * i,
                                     "vel 29,06 km/h · cad 90 rpm · pot 200 W"});
        traces.push_back(std::move(trace));
    }
    // Devices and traces are complete by now, so only the making of the text is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            session::DiagnosticsReport::text("1.4.0", "Debian 12", t0, devices, traces, "Europe/Madrid"));
}
BENCHMARK(BM_DiagnosticsReport)->Unit(benchmark::kMillisecond);

using namespace std::chrono_literals;

// Four hours of 3600 seconds, one sample or tick for each.
constexpr int kSeconds = 14'400;
// In milliseconds, and on a whole second, so that each sample time built from it also falls on
// one.
constexpr std::int64_t kStart = 1'700'000'000'000;

void ensureApplication()
{
    // Qt keeps a reference to argc and the argv pointer, so both have to outlive the application
    // object.
    static int argc = 1;
    static char name[] = "bench_SessionBench";
    static char *argv[] = {name, nullptr};
    // Runs once. An application that already exists is left in use, since Qt allows only one at a
    // time; one made here is never deleted and lasts to the end of the process.
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

std::filesystem::path freshFolder()
{
    // mkdtemp replaces the six X's in this very string and creates the folder, so afterwards the
    // string holds the real path. It needs a writable buffer, hence the local copy.
    std::string pattern = (std::filesystem::temp_directory_path() / "taldo-bench-XXXXXX").string();
    // Without a folder no caller could go on, so the process stops here and a returned path always
    // names a folder just created.
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// Builds one sample a second with values that go round in short cycles: power from 180 to 239 W,
// cadence from 88 to 94, heart rate from 130 to 159. The same input comes out on every call.
std::vector<core::FitSample> fourHours()
{
    std::vector<core::FitSample> out;
    for (int i = 0; i < kSeconds; ++i) {
        core::FitSample s;
        s.t = kStart + i * 1000;
        s.power_w = 180 + i % 60;
        s.cadence_rpm = 88 + i % 7;
        s.hr_bpm = 130 + i % 30;
        s.speed_ms = 9.5;
        // Agrees with the constant speed above: sample 100 stands at 950 m.
        s.distance_m = i * 9.5;
        // Two sources for the same power, the trainer 3 W below the meter. Reading through the
        // optional is valid because power was set a few lines up.
        s.power_by = core::SourceReadings{{"power", s.power_w}, {"trainer", *s.power_w - 3}};
        out.push_back(s);
    }
    return out;
}

// Five ticks of the session clock on the system's clocks: how far past its
// wall second each one ran (never before it).
void BM_TickLatenessOnTheRealClock(benchmark::State &state)
{
    ensureApplication();
    runtime::RealClock system;
    session::RealClock clock(system);
    for (auto _ : state) {
        std::vector<std::int64_t> lateness;
        runtime::Completion<> done;
        auto handle = clock.schedule(1s, [&] {
            // The remainder is the delay past the wall second: a time ending in 004 ms gives 4. A
            // tick that ran 2 ms early would show as 998, not as a negative number.
            lateness.push_back(clock.wallMs() % 1000);
            // Tests for exactly five, so a sixth tick before the handle is reset would not
            // complete it a second time.
            if (lateness.size() == 5)
                done.complete();
        });
        runtime::syncWait(done.wait());
        // The handler holds references to the locals of this iteration, so the schedule is dropped
        // before the list is sorted and before those locals go away.
        handle.reset();
        std::sort(lateness.begin(), lateness.end());
        state.counters["lateness_min_ms"] = double(lateness.front());
        state.counters["lateness_max_ms"] = double(lateness.back());
    }
}
// A single iteration, as each one has to sit through five real seconds.
BENCHMARK(BM_TickLatenessOnTheRealClock)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Every job a 4-hour ride queues (a journal line and a flush a second, a
// chunk and a record every 5 seconds) through the worker, on disk.
void BM_PersistFourHourRide(benchmark::State &state)
{
    ensureApplication();
    // Built once outside the loop, so making the samples is not part of the measured time.
    const auto samples = fourHours();
    runtime::RealClock clock;
    for (auto _ : state) {
        const auto folder = freshFolder();
        {
            store::Database db(folder / "taldo-trainer.sqlite");
            auto journal = std::make_shared<store::JournalWriter>(folder / "rides/R.journal", 5s, clock);
            auto [sender, jobs] = runtime::Channel<session::PersistJob>::make();
            const auto rideId = core::Uuid::random();
            // The worker takes over the receiving end here; the bridge and the loop below feed it
            // through the sender.
            auto task = session::RidePersistence::run(journal, store::RideRepository(db), {}, std::move(jobs), rideId);
            session::PersistenceBridge bridge(rideId, sender, 0);
            store::RideRecord record;
            record.id = rideId;
            std::vector<core::FitSample> recorded;
            for (const auto &s : samples) {
                // The bridge is handed the whole ride so far each second, not just the new sample,
                // so the list grows to 14,400 entries.
                recorded.push_back(s);
                // When the bridge answers true, the ride's record follows with the number of
                // samples recorded up to now. The flush below is sent every second either way.
                if (bridge.persistSamples(recorded, false)) {
                    record.sampleCount = std::int64_t(recorded.size());
                    sender.send(session::PersistJob{session::PersistJob::Upsert{record}});
                }
                sender.send(session::PersistJob{session::PersistJob::Flush{false}});
            }
            // Waits until the worker has answered for the jobs queued before it. An answer with a
            // value is an error text and marks the benchmark as failed.
            const auto answer = runtime::syncWait(bridge.persistBarrier(true));
            if (answer)
                state.SkipWithError(answer->c_str());
            // The channel is ended before the task is awaited: the worker reads jobs until there
            // are no more, so the other order could wait forever. Both happen inside this block,
            // while the database is still open.
            sender.finish();
            runtime::syncWait(std::move(task));
        }
        std::filesystem::remove_all(folder);
    }
    // Items are ride seconds, not jobs, so the rate says how many times faster than real time a
    // ride is stored when divided by one second of riding.
    state.SetItemsProcessed(state.iterations() * kSeconds);
}
BENCHMARK(BM_PersistFourHourRide)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The end of a 4-hour ride: summary, encoding, and the synced, read-back FIT file.
void BM_FinishFourHourRide(benchmark::State &state)
{
    core::TrainerProgram program;
    // Zones meet at their limits, 150 and 200 W, and the last has no upper end given. The cycling
    // power of 180 to 239 W falls in the second and third.
    program.power_zones = {{"Z1", 0, 150}, {"Z2", 150, 200}, {"Z3", 200, {}}};
    core::FitActivity activity;
    activity.start = kStart;
    activity.samples = fourHours();
    // One lap over the whole ride, ending 14,400,000 ms after its start.
    activity.laps = {{kStart, kStart + kSeconds * 1000, 0, core::LapTrigger::session_end}};
    activity.productName = "TALDO Trainer";
    const auto folder = freshFolder();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            session::RideSummaryBuilder::build(program, activity.samples, activity.laps, program.power_zones));
        // Each iteration writes to the same path, so from the second one on the file is already
        // there.
        session::PersistenceBridge::writeVerified(core::FitActivityEncoder::encode(activity), folder / "R.fit");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FinishFourHourRide)->Unit(benchmark::kMillisecond);

// The peak resident memory of this process so far, in MB.
double peakResidentMB()
{
    // Linux gives this figure as text in kB: a line with 51200 kB becomes 50. The label takes six
    // characters, and stod skips the blanks before the number and stops at the unit.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    // Reached when the file cannot be read or has no such line, so 0 means unknown.
    return 0;
}

// A whole 4-hour ride in virtual time, as a ride runs: the session over the
// real device manager with a simulated trainer, power meter and heart-rate
// strap sending each second, journal and database on disk, then the finish.
// Gives the cost of each tick (the clock's handler alone) and the peak memory.
void BM_SessionFourHourRide(benchmark::State &state)
{
    ensureApplication();
    // Real time is read from here only; the ride itself lives on the manual clock below.
    runtime::RealClock stopwatch;
    for (auto _ : state) {
        const auto folder = freshFolder();
        std::vector<std::int64_t> tickUs;
        auto wallStart = stopwatch.now();
        {
            store::Database db(folder / "taldo-trainer.sqlite");
            auto clock = std::make_shared<session::ManualClock>(kStart);
            // Central, manager and devices all take the clock that the session's clock wraps, so
            // one advance moves the whole setup together.
            auto central = std::make_shared<ble::SimulatedCentral>(clock->system());
            auto manager = std::make_unique<ble::DeviceManager>(central, ble::DeviceManager::Timing{}, clock->system());
            auto trainer = std::make_shared<ble::SimulatedTrainer>(
                clock->system(), "Rodillo",
                core::blecodec::MachineFeature{{"power", "cadence"}, {"power", "resistance", "simulation"}},
                core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
            auto meter = std::make_shared<ble::SimulatedPowerMeter>(clock->system(), "Pedales", "Acme", "P1");
            auto strap = std::make_shared<ble::SimulatedHeartRate>(clock->system(), "Banda");
            central->add(trainer);
            central->add(meter);
            central->add(strap);
            runtime::syncWait(manager->assign(trainer->id(), SensorSlot::trainer));
            runtime::syncWait(manager->assign(meter->id(), SensorSlot::power));
            runtime::syncWait(manager->assign(strap->id(), SensorSlot::heart_rate));
            // The four steps of 60 minutes add up to 14,400 seconds, the same length as the loop
            // below.
            session::SessionCore::Options o{
                .program = core::TimelineCompiler::compile(
                    core::WorkoutText::parse("60' 180w\n60' 200w\n60' 220w\n60' 160w"), core::Thresholds{.ftp_w = 250},
                    core::LiveRules{}, "Cuatro horas", "library", "2024-01-01"),
                .devices = manager.get(),
                .store = db,
                .athleteId = "ath-1",
                .clock = clock,
                .ridesDirectory = folder / "rides",
            };
            auto create = session::SessionCore::create(std::move(o));
            auto core = runtime::syncWait(std::move(create));
            core->start(clock->system().now());
            // Room for every tick up front, so the list never has to grow during the ride.
            tickUs.reserve(kSeconds);
            for (int i = 0; i < kSeconds; ++i) {
                // Each ride second has two halves: the devices send in the middle and their
                // readings are delivered, then the clock reaches the full second and fires. The
                // tick thus finds readings half a second old, already handled.
                clock->advance(500ms);
                trainer->emitReading(200, 90, 30, std::nullopt);
                // The second value grows by 3 every two seconds, 90 a minute like the trainer's
                // cadence. The third grows by 1024 a second and the cast keeps 16 bits, so it is
                // back at 0 when i is 64.
                meter->emitReading(192, static_cast<std::uint16_t>(i * 3 / 2), static_cast<std::uint16_t>(i * 1024));
                strap->emitReading(130 + i % 20);
                runtime::runPending();
                clock->advance(500ms);
                // Only fire() lies between the two clock readings. Work that it leaves queued runs
                // in the runPending() after them and is not counted in the tick.
                const auto before = stopwatch.now();
                clock->fire();
                tickUs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(stopwatch.now() - before).count());
                runtime::runPending();
                // Once a ride minute, at i = 59, 119 and so on, the loop waits for the session's
                // flush. That time shows in the ride's wall time but not in the tick figures.
                if (i % 60 == 59)
                    runtime::syncWait(core->flush());
            }
            auto finish = core->finish();
            const auto done = runtime::syncWait(std::move(finish));
            // One missing second is accepted: 14,399 samples pass, 14,398 do not.
            if (done.record.sampleCount < kSeconds - 1)
                state.SkipWithError("the ride lost seconds");
            // Taken while the session still exists, and waited for only after the session has been
            // released.
            const auto down = core->windDown();
            core.reset();
            runtime::syncWait(down.wait());
            // The session was given the manager as a plain pointer, so devices and manager may go
            // only now that the session has wound down.
            for (const auto slot : manager->assigned())
                runtime::syncWait(manager->remove(slot));
            // Delivers what the removals left queued while the manager still exists; the second
            // call does the same for anything posted as it is destroyed.
            runtime::runPending();
            manager.reset();
            runtime::runPending();
        }
        // Covers setup and teardown as well as the ride, but not the deletion of the folder.
        const double wallS = std::chrono::duration<double>(stopwatch.now() - wallStart).count();
        std::filesystem::remove_all(folder);
        std::sort(tickUs.begin(), tickUs.end());
        // Positions in the sorted list of 14,400 ticks: 7200 for the median, 14,256 for the 99th
        // percentile and the last one for the maximum.
        state.counters["tick_p50_us"] = double(tickUs[tickUs.size() / 2]);
        state.counters["tick_p99_us"] = double(tickUs[tickUs.size() * 99 / 100]);
        state.counters["tick_max_us"] = double(tickUs.back());
        state.counters["ride_wall_s"] = wallS;
        // A peak of the whole process, so benchmarks run earlier in the same process can have set
        // it.
        state.counters["peak_rss_mb"] = peakResidentMB();
    }
}
BENCHMARK(BM_SessionFourHourRide)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// From a sensor's reading to the published snapshot with every piece on a
// thread of its own, as in the application: the simulated devices, the
// central and the device manager on the devices thread, the session on the
// session thread, the database on its writer's, all on the system's clocks.
// A trainer, a power meter and a heart-rate strap send 10 readings a second
// for 6 s; the session's latency meter gives the percentiles.
void BM_TelemetryToSnapshotOnThreads(benchmark::State &state)
{
    ensureApplication();
    runtime::RealClock system;
    for (auto _ : state) {
        const auto folder = freshFolder();
        QThread devicesThread;
        QThread sessionThread;
        // Plain objects that live on the two threads, used as targets for calls made before a
        // manager or session exists there. They have no parent, as Qt refuses to move an object
        // that has one.
        auto *devicesHome = new QObject;
        auto *sessionHome = new QObject;
        devicesHome->moveToThread(&devicesThread);
        sessionHome->moveToThread(&sessionThread);
        // Each home is deleted as its own thread finishes, so this function never deletes them
        // itself.
        QObject::connect(&devicesThread, &QThread::finished, devicesHome, &QObject::deleteLater);
        QObject::connect(&sessionThread, &QThread::finished, sessionHome, &QObject::deleteLater);
        devicesThread.start();
        sessionThread.start();
        {
            store::Database db(folder / "taldo-trainer.sqlite");
            struct Devices {
                std::shared_ptr<ble::SimulatedCentral> central;
                std::unique_ptr<ble::DeviceManager> manager;
                std::shared_ptr<ble::SimulatedTrainer> trainer;
                std::shared_ptr<ble::SimulatedPowerMeter> meter;
                std::shared_ptr<ble::SimulatedHeartRate> strap;
            };
            // Built on the devices thread because a QObject belongs to the thread that creates it.
            // Calls aimed at the manager later on therefore run there too.
            auto making = runtime::callOn(devicesHome, [&system] {
                auto d = std::make_shared<Devices>();
                d->central = std::make_shared<ble::SimulatedCentral>(system);
                d->manager = std::make_unique<ble::DeviceManager>(d->central, ble::DeviceManager::Timing{}, system);
                d->trainer = std::make_shared<ble::SimulatedTrainer>(
                    system, "Rodillo",
                    core::blecodec::MachineFeature{{"power", "cadence"}, {"power", "resistance", "simulation"}},
                    core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
                d->meter = std::make_shared<ble::SimulatedPowerMeter>(system, "Pedales", "Acme", "P1");
                d->strap = std::make_shared<ble::SimulatedHeartRate>(system, "Banda");
                d->central->add(d->trainer);
                d->central->add(d->meter);
                d->central->add(d->strap);
                return d;
            });
            std::shared_ptr<Devices> devices = runtime::syncWait(std::move(making));
            ble::DeviceManager *manager = devices->manager.get();
            // The ids are copied out once and serve twice, to assign the devices and to remove
            // them at the end.
            const std::vector<std::pair<core::Uuid, SensorSlot>> assignments{
                {devices->trainer->id(), SensorSlot::trainer},
                {devices->meter->id(), SensorSlot::power},
                {devices->strap->id(), SensorSlot::heart_rate}};
            for (const auto &[id, slot] : assignments) {
                auto assigning =
                    runtime::callOn(manager, [manager, id = id, slot = slot] { return manager->assign(id, slot); });
                runtime::syncWait(std::move(assigning));
            }

            session::SessionCore::Options o{
                .program = core::TimelineCompiler::compile(core::WorkoutText::parse("20' 200w"),
                                                           core::Thresholds{.ftp_w = 250}, core::LiveRules{},
                                                           "Hilos", "library", "2024-01-01"),
                .devices = manager,
                .store = db,
                .athleteId = "ath-1",
                .clock = std::make_shared<session::RealClock>(system),
                .ridesDirectory = folder / "rides",
            };
            // Created through the session's home so that it belongs to that thread; from then on
            // the session itself is the target of the calls.
            auto create = runtime::callOn(sessionHome, [o = std::move(o)]() mutable {
                return session::SessionCore::create(std::move(o));
            });
            std::shared_ptr<session::SessionCore> core = runtime::syncWait(std::move(create));
            // The calls below hold the session by pointer: its last holder lets it go on its own thread.
            session::SessionCore *ride = core.get();
            auto starting = runtime::callOn(ride, [ride, &system] { ride->start(system.now()); });
            runtime::syncWait(std::move(starting));

            Devices *sensors = devices.get();
            // Runs on the devices thread and is suspended during each nap, which leaves that
            // thread free for the manager's work. Sixty naps of 100 ms make up the 6 seconds.
            auto feeding = runtime::callOn(devicesHome, [sensors, &system]() -> QCoro::Task<void> {
                for (int i = 0; i < 60; ++i) {
                    auto nap = system.sleep(100ms);
                    co_await std::move(nap);
                    sensors->trainer->emitReading(200, 90, 30, std::nullopt);
                    // Tenths of a second now: 3 every 20 readings is again 90 a minute, and 102 is
                    // about a tenth of 1024. The division drops fractions, so the first step to 1
                    // comes at i = 7.
                    sensors->meter->emitReading(192, static_cast<std::uint16_t>(i * 3 / 20),
                                                static_cast<std::uint16_t>(i * 102));
                    sensors->strap->emitReading(130 + i % 20);
                }
            });
            runtime::syncWait(std::move(feeding));

            // Asked on the session's thread, where the session does its work, instead of reading
            // the meter from here.
            auto asking = runtime::callOn(ride, [ride] { return ride->latency(); });
            const auto latency = runtime::syncWait(std::move(asking));
            // Looked up with find because the stage may be absent; that is reported as a failed
            // benchmark, not as figures of zero.
            if (const auto it = latency.find(session::LatencyMeter::Stage::telemetryToSnapshot); it != latency.end()) {
                state.counters["p50_ms"] = it->second.p50;
                state.counters["p99_ms"] = it->second.p99;
                state.counters["max_ms"] = it->second.max;
                state.counters["readings"] = double(it->second.count);
            } else {
                state.SkipWithError("no telemetry reached a snapshot");
            }

            auto discarding = runtime::callOn(ride, [ride] { return ride->discard(); });
            runtime::syncWait(std::move(discarding));
            // Has to come before the next call, which moves the session pointer away.
            const auto down = core->windDown();
            // The last reference moves into the closure and is reset inside the call, so the
            // session is destroyed on its own thread. Letting it drop here would destroy it on the
            // main thread.
            auto releasing = runtime::callOn(sessionHome, [c = std::move(core)]() mutable { c.reset(); });
            runtime::syncWait(std::move(releasing));
            runtime::syncWait(down.wait());
            for (const auto &assignment : assignments) {
                auto removing = runtime::callOn(manager, [manager, slot = assignment.second] { return manager->remove(slot); });
                runtime::syncWait(std::move(removing));
            }
            // Same handover for the devices. It follows the removals because they still use the
            // plain manager pointer, which is dangling after this.
            auto ending = runtime::callOn(devicesHome, [d = std::move(devices)]() mutable { d.reset(); });
            runtime::syncWait(std::move(ending));
        }
        // Both threads are asked to stop and then joined, since the QThread objects are locals and
        // must not be destroyed while running. The folder goes last, with the database closed by
        // the block above.
        sessionThread.quit();
        devicesThread.quit();
        sessionThread.wait();
        devicesThread.wait();
        std::filesystem::remove_all(folder);
    }
}
BENCHMARK(BM_TelemetryToSnapshotOnThreads)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One batch of sensor events in and out of the ring, per event.
void BM_TelemetryRingPushDrain(benchmark::State &state)
{
    const auto batch = int(state.range(0));
    const auto event = ble::DeviceEvent::telemetry(ble::SensorSlot{ble::SensorKind::power, 1},
                                                   ble::SensorField::power_w, 250, runtime::MonotonicTime{});
    // Made with 4096, the number of events in the larger batch. The drain at the end of each
    // iteration means every batch starts on an empty ring.
    session::TelemetryRing ring(4096);
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            ring.push(event);
        benchmark::DoNotOptimize(ring.drain());
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_TelemetryRingPushDrain)->Arg(16)->Arg(4096);

// One meter takes the records of all iterations, so after the first ones the cost is that of a
// meter already in use.
void BM_LatencyMeterRecord(benchmark::State &state)
{
    session::LatencyMeter meter;
    for (auto _ : state)
        meter.record(session::LatencyMeter::Stage::telemetryToSnapshot, 3ms);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LatencyMeterRecord);

// What the diagnostics screen asks: every stage full.
void BM_LatencyMeterSnapshot(benchmark::State &state)
{
    session::LatencyMeter meter;
    // Multiplying by 37 and wrapping at 9000 mixes the order: i = 243 gives 8991 µs and i = 244
    // gives 28. As 37 and 9000 share no factor, the 5000 values of a stage are all different.
    for (auto stage : session::LatencyMeter::allCases)
        for (int i = 0; i < 5000; ++i)
            meter.record(stage, std::chrono::microseconds(i * 37 % 9000));
    for (auto _ : state)
        benchmark::DoNotOptimize(meter.snapshot());
}
BENCHMARK(BM_LatencyMeterSnapshot)->Unit(benchmark::kMicrosecond);

void BM_FrameCoalescerPush(benchmark::State &state)
{
    ensureApplication();
    // Declared first so that it outlives the frame clock and the coalescer built on it.
    runtime::ManualClock clock;
    session::TimerFrameClock frames(clock);
    session::FrameCoalescer<std::vector<int>> coalescer(frames);
    const std::vector<int> snapshot(64, 1);
    // Virtual time stands still during the loop, so every push carries the same time and no later
    // frame comes due in between.
    for (auto _ : state)
        coalescer.push(snapshot, clock.now());
    // Cancelled before the clock is touched again; the advance by zero moves no time and comes
    // while clock, frames and coalescer all still exist.
    coalescer.cancel();
    clock.advance(0s);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameCoalescerPush);

} // namespace
