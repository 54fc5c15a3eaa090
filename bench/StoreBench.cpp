// The ride journal and crash recovery at the size of a 4-hour ride
// (14,400 recorded seconds).

#include "runtime/Tasks.h"
#include "core/support/RecordCoding.h"
#include "store/JournalAppender.h"
#include "store/JournalReader.h"
#include "store/Paths.h"
#include "store/Recovery.h"
#include "store/RideRepository.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace taldo;
using namespace taldo::store;

namespace {

// A multiple of 5, which the chunk arithmetic below relies on: 14,400 seconds make exactly 2,880
// chunks of five.
constexpr int kSeconds = 14'400;
// In milliseconds; second(i) adds 1000 for each second of the ride.
constexpr std::int64_t kStart = 1'700'000'000'000;

// Makes an application only if the process has none yet. It is never deleted, so it lives until
// the process ends and no static destructor takes it down.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// mkdtemp replaces the X characters inside the string itself, which is why pattern is not const.
// Every call gives a new folder, and the caller has to remove it.
std::filesystem::path freshFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "taldo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// The sample depends on i alone, so the chunk rows and the journal can be filled separately with
// identical seconds. The fields repeat with different periods: second(61) has power 181, cadence
// 93, heart rate 131 and distance 579.5.
core::FitSample second(int i)
{
    core::FitSample s;
    s.t = kStart + i * 1000;
    s.power_w = 180 + i % 60;
    s.cadence_rpm = 88 + i % 7;
    s.hr_bpm = 130 + i % 30;
    s.speed_ms = 9.5 + (i % 10) * 0.01;
    s.distance_m = i * 9.5;
    // Two sources for the same second, the trainer 3 W below the chosen one. Dereferencing power_w
    // is fine because it was set above.
    s.power_by = core::SourceReadings{{"power", s.power_w}, {"trainer", *s.power_w - 3}};
    s.cadence_by = core::SourceReadings{{"cadence", s.cadence_rpm}};
    s.core_c = 37.5 + (i % 100) * 0.01;
    s.room_c = 21.0;
    s.src = core::SourceStamp{};
    s.src->power = "power";
    s.src->cadence = "cadence";
    return s;
}

// One chunk event per second; the flush task's sync every 5 s.
void BM_JournalAppend4h(benchmark::State &state)
{
    const auto folder = freshFolder();
    std::vector<JournalEvent> events;
    // The events are built ahead of the timed loop. Each carries one sample, and five in a row
    // share a chunk number: seconds 0 to 4 have number 0, second 14,399 has 2879.
    for (int i = 0; i < kSeconds; ++i)
        events.push_back(journal::Chunk{i / 5, {second(i)}});
    for (auto _ : state) {
        const auto path = folder / "ride.journal";
        // Removes the file of the previous iteration, so each one writes a journal from nothing.
        std::filesystem::remove(path);
        JournalAppender appender(PosixJournalFile::open(path));
        for (int i = 0; i < kSeconds; ++i) {
            appender.append(events[static_cast<std::size_t>(i)]);
            // True for i = 4, 9, 14 and so on, after the last event of each chunk, which makes
            // 2,880 passes. The final one follows the last event.
            if (i % 5 == 4)
                appender.periodicPass();
        }
        // Inside the loop, so closing is part of the measured time.
        appender.close();
    }
    state.counters["lines"] = kSeconds;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_JournalAppend4h)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading back the journal of a 4-hour ride (CRC check and decoding of every line).
void BM_ReadJournal4h(benchmark::State &state)
{
    const auto folder = freshFolder();
    const auto path = folder / "ride.journal";
    {
        // The block ends the appender's life before the first read, so the loop reads a finished
        // file.
        JournalAppender appender(PosixJournalFile::open(path));
        for (int i = 0; i < kSeconds; ++i)
            appender.append(journal::Chunk{i / 5, {second(i)}});
        appender.close();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(JournalReader::read(path));
    // The size has to be taken before the folder is removed.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadJournal4h)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every call gives a ride with a new random id. The athlete id must stay the same as the one
// BM_Recover4h passes to recoverActive.
RideRecord runningRide()
{
    RideRecord ride;
    ride.id = core::Uuid::random();
    ride.athleteId = "ath";
    ride.state = RideState::running;
    ride.program.kind = "workout";
    ride.program.title = "Fondo 4 h";
    ride.startedAtMs = kStart;
    ride.playerState = core::PlayerState{};
    return ride;
}

// Five consecutive seconds that start at seq * 5: chunk 2 holds seconds 10 to 14.
std::vector<core::FitSample> chunkOf(int seq)
{
    std::vector<core::FitSample> chunk;
    for (int i = 0; i < 5; ++i)
        chunk.push_back(second(seq * 5 + i));
    return chunk;
}

// The ride row as the session writes it every 5 s while riding: the row's
// state does not change, the write stays in the log.
void BM_RideRowUpdate(benchmark::State &state)
{
    ensureApplication();
    const auto folder = freshFolder();
    {
        // The inner block destroys the repository and the database before their folder is deleted.
        Database db(folder / "taldo-trainer.sqlite");
        RideRepository repo(db);
        auto ride = runningRide();
        // This untimed upsert creates the row, so those in the loop update a row that exists.
        runtime::syncWait(repo.upsert(ride));
        for (auto _ : state) {
            // Changes the row's content, so no two writes are identical.
            ++ride.sampleCount;
            runtime::syncWait(repo.upsert(ride));
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RideRowUpdate)->Unit(benchmark::kMillisecond)->Iterations(200);

// A change of the ride's state (a pause, a resume), which reaches the
// database file before the upsert returns, after `range(0)` chunk rows and
// row updates written since the last change (60: five minutes of riding).
void BM_RideStateChange(benchmark::State &state)
{
    ensureApplication();
    const auto folder = freshFolder();
    {
        Database db(folder / "taldo-trainer.sqlite");
        RideRepository repo(db);
        auto ride = runningRide();
        runtime::syncWait(repo.upsert(ride));
        int seq = 0;
        for (auto _ : state) {
            // The chunk rows and row updates are preparation; only the upsert with the new state
            // is timed.
            state.PauseTiming();
            // seq carries on from one iteration to the next, so chunk numbers are not reused
            // within the ride. With an argument of 60, the first iteration writes 0 to 59 and the
            // second 60 to 119.
            for (int i = 0; i < state.range(0); ++i, ++seq) {
                runtime::syncWait(repo.appendChunk(ride.id, seq, chunkOf(seq)));
                ride.sampleCount += 5;
                runtime::syncWait(repo.upsert(ride));
            }
            // Switches between the two states, so the timed upsert is a real change every time;
            // the first one goes from running to paused.
            ride.state = ride.state == RideState::running ? RideState::paused : RideState::running;
            state.ResumeTiming();
            runtime::syncWait(repo.upsert(ride));
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RideStateChange)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(60)->Arg(180)->Iterations(30);

// Recovery of a 4-hour ride: 14,400 seconds in 2,880 chunk rows and in the journal.
void BM_Recover4h(benchmark::State &state)
{
    ensureApplication();
    const auto folder = freshFolder();
    const auto rides = folder / "rides";
    const auto ride = runningRide();
    const auto id = ride.id;
    {
        Database db(folder / "taldo-trainer.sqlite");
        RideRepository repo(db);
        runtime::syncWait(repo.upsert(ride));
        // All chunk rows go in through a single write call, which saves waiting for 2,880 separate
        // tasks during set-up.
        db.writer()->write([&](SQLite::Database &c) {
            for (int seq = 0; seq < kSeconds / 5; ++seq)
                sql::insertRow(c, RideChunkRow{id, seq, chunkOf(seq)});
        });
        // The journal's path comes from the ride's id and the rides folder, the same folder that
        // is handed to recoverActive.
        JournalAppender appender(PosixJournalFile::open(Paths::journal(id, rides)));
        for (int i = 0; i < kSeconds; ++i)
            appender.append(journal::Chunk{i / 5, {second(i)}});
        appender.close();
    }
    // Opened again after the block above has closed everything, so recovery starts from what is on
    // disk.
    Database db(folder / "taldo-trainer.sqlite");
    QLoggingCategory::setFilterRules(QStringLiteral("recovery.debug=false"));
    // Gives milliseconds: 2 s and 500,000,000 ns come out as 2500.
    const auto processCpu = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    const double cpuBefore = processCpu();
    for (auto _ : state) {
        // Chunk rows and journal hold the same seconds, so a count of exactly 14,400 shows that
        // none was lost and none was counted twice. The test for an empty result comes first
        // because the size is read through it.
        auto recovered = runtime::syncWait(Recovery::recoverActive(db, "ath", rides));
        if (!recovered || recovered->samples.size() != kSeconds)
            state.SkipWithError("recovery lost seconds");
        benchmark::DoNotOptimize(recovered);
    }
    // CPU of every thread, less dependent on the machine's load than the wall time.
    state.counters["cpu_ms_all_threads"] = (processCpu() - cpuBefore) / static_cast<double>(state.iterations());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Recover4h)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
