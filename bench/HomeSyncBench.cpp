// The home screen's load over a filled guest partition, and the log export:
// gathering and writing a folder of 2,000 outbox items, 10,000 log entries
// and 10 ride journals.

#include "OfflineApp.h"

#include "api/models/MetabolicOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/ProfileOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "app/models/AppModel.h"
#include "app/models/HomeModel.h"
#include "app/support/LogExport.h"
#include "core/plan/PlanHelpers.h"
#include "core/support/RecordCoding.h"
#include "runtime/LogSink.h"
#include "runtime/Tasks.h"
#include "store/Database.h"
#include "store/Paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

namespace {

using namespace taldo;

// Two benchmarks fill a store with made-up data and then time one user-facing operation on it. The
// home benchmark writes a guest partition through the app model and loads the home screen's model
// from it; the export benchmark sets up its own log file, database and journals in a temporary
// folder, then collects and writes the export. Each write is awaited before the next, so the data
// is complete when the loop starts. Dates are counted from the present moment, so the fixture fits
// whatever day it runs on.
core::Instant wallNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return core::Instant::fromUnixSeconds(std::chrono::duration<double>(since).count());
}

// A guest partition with a fortnight of sessions, three calendars, a
// profile, the metabolic state, 50 rides, 40 outbox items and the stamps.
void fill(app::AppModel &model)
{
    const core::Instant now = model.clock().wall();
    const std::string today = app::AppModel::todayISO(now);
    api::TrainerSessionsOut sessions;
    // 14 days from a week ago to six days ahead, two sessions a day, 28 in all. The ids carry the
    // day, so today's are s0-0 and s0-1.
    for (int day = -7; day < 7; ++day)
        for (int n = 0; n < 2; ++n) {
            api::TrainerSessionOut s;
            s.id = "s" + std::to_string(day) + "-" + std::to_string(n);
            s.date = app::AppModel::todayISO(now + day * 86400.0);
            s.structured = true;
            s.source = "taldo";
            sessions.items.push_back(s);
        }
    runtime::syncWait(model.cache()->put("trainer.sessions", sessions));
    api::ProfileOut profile;
    profile.name = "Ana";
    runtime::syncWait(model.cache()->put("profile", profile));
    api::MetabolicOut metabolic;
    metabolic.current = api::MetabolicProfileOut{};
    runtime::syncWait(model.cache()->put("metabolic", metabolic));
    for (int c = 0; c < 3; ++c) {
        api::PlanCalendar calendar;
        // Six weeks from two before the present one to three after it; the current week is w = 2
        // in all three calendars.
        for (int w = 0; w < 6; ++w) {
            api::PlanWeek week;
            week.start = core::PlanHelpers::weekStart(app::AppModel::todayISO(now + (w - 2) * 7 * 86400.0)).value();
            calendar.weeks.push_back(week);
        }
        runtime::syncWait(model.cache()->put("calendar." + std::to_string(c), calendar));
    }
    for (int i = 0; i < 50; ++i) {
        store::RideRecord ride;
        ride.id = core::Uuid::random();
        ride.athleteId = "guest";
        ride.state = store::RideState::savedLocal;
        // Points at one of today's two sessions in turn, so 25 rides belong to each. The id must
        // keep the form built for the sessions above.
        ride.program.planned_id = "s0-" + std::to_string(i % 2);
        // One ride per hour, going back 49 hours from now, in whole milliseconds.
        ride.startedAtMs = static_cast<std::int64_t>((now.unixSeconds() - i * 3600.0) * 1000);
        ride.summary = store::RideSummary{};
        runtime::syncWait(model.rides()->upsert(ride));
    }
    // The cast goes through the first five states in turn, so each gets eight of the 40 items.
    // Their times lie one second apart, newest first.
    for (int i = 0; i < 40; ++i)
        runtime::syncWait(model.outbox()->enqueue(store::OutboxItem(
            core::Uuid::random(), store::OutboxKind::patchPlanned, {}, 0, std::nullopt, std::nullopt,
            static_cast<store::OutboxState>(i % 5), now - i)));
    // Takes the names from the pull worker's own list, so a resource added there is stamped here
    // as well. All stamps are one minute old.
    for (const auto name : sync::PullWorker::resources)
        runtime::syncWait(model.settings()->set("lastPull." + std::string(name), now - 60.0));
    (void)today;
}

} // namespace

// The first load runs before the loop, so its one-time work is not measured. Each iteration then
// loads the same model again over unchanged data.
static void HomeLoad(benchmark::State &state)
{
    bench::OfflineApp offline;
    auto &model = offline.model;
    fill(model);
    app::HomeModel home(model.clock().wall());
    runtime::syncWait(home.load(model)); // builds the simulated devices
    for (auto _ : state)
        runtime::syncWait(home.load(model));
    // Without today's session and week the loop would have timed a nearly empty screen, so such a
    // result is reported as an error.
    if (!home.session() || !home.week())
        state.SkipWithError("the fixture did not load");
}
// Wall time is used because the CPU time of this thread would leave out what syncWait spends
// waiting.
BENCHMARK(HomeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

static void LogExportCollectAndWrite(benchmark::State &state)
{
    bench::ensureGuiApplication();
    // Declared before the database, so it is destroyed after it and the folder is removed once the
    // database is closed.
    QTemporaryDir dir;
    // Set before store::Paths is asked for anything, so that paths based on this variable lead
    // into the temporary folder and not to the user's data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    const auto now = wallNow();
    // 10,000 entries would have to take over 6,700 bytes each to reach 64 MiB, so these short ones
    // stay far below it.
    auto file = std::make_shared<runtime::LogFile>(dir.path() + "/log.jsonl", 64 * 1024 * 1024);
    runtime::LogSink::install(file);
    // Every third entry is a warning, 3,334 in all, and the two sources alternate.
    for (int i = 0; i < 10000; ++i)
        file->append({wallNow(), i % 3 ? "info" : "warning", i % 2 ? "outbox" : "session",
                      "entry " + std::to_string(i) + " with a sentence of ordinary length"});

    store::Database db(store::Paths::database("guest"));
    store::OutboxRepository outbox(db);
    store::RideRepository rides(db);
    // The five states get 400 items each, and the attempt counts go from 0 to 3. The payload is
    // the same throughout; ids, error texts and times differ.
    for (int i = 0; i < 2000; ++i) {
        const std::string payload = R"({"rideId":"6F1C9A52-0D4E-4B8A-9A51-3E2F7C1B0D11","fitPath":"/a/b/c.fit"})";
        runtime::syncWait(outbox.enqueue(store::OutboxItem(core::Uuid::random(), store::OutboxKind::uploadRide,
                                                           store::sql::Bytes(payload.begin(), payload.end()), i % 4,
                                                           std::nullopt, std::string("500: intento ") + std::to_string(i),
                                                           static_cast<store::OutboxState>(i % 5), now - i)));
    }
    // With its line break a line is 201 bytes, so 3,600 of them make a journal of 723,600 bytes
    // and the ten together about 7.2 MB.
    const std::string line(200, 'x');
    for (int i = 0; i < 10; ++i) {
        store::RideRecord ride;
        ride.id = core::Uuid::random();
        ride.athleteId = "guest";
        ride.state = store::RideState::savedLocal;
        ride.startedAtMs = static_cast<std::int64_t>((now.unixSeconds() - i * 600.0) * 1000);
        runtime::syncWait(rides.upsert(ride));
        // The journal goes under the ride's id in the guest partition, the same partition name
        // that collect is given below.
        const auto path = store::Paths::journal(ride.id, std::string("guest"));
        // An ofstream does not create missing folders: without this the file would not open and
        // the lines would be lost without an error.
        std::filesystem::create_directories(path.parent_path());
        // Closed at the end of each round, so the journals are fully written before the first
        // export reads them.
        std::ofstream journal(path, std::ios::binary);
        for (int s = 0; s < 3600; ++s)
            journal << line << '\n';
    }
    // Gives each export a folder of its own, out-0, out-1 and so on, so no write meets the files
    // of an earlier one.
    int n = 0;
    for (auto _ : state) {
        // Collecting and writing are timed together; the contents are moved on, not copied.
        auto contents = runtime::syncWait(app::LogExport::collect("guest", std::nullopt, outbox, rides, wallNow()));
        runtime::syncWait(app::LogExport::write(std::move(contents),
                                                std::filesystem::path(dir.path().toStdString()) /
                                                    ("out-" + std::to_string(n++))));
    }
    // Takes the sink out before the log file and its folder go away at the end of the function.
    runtime::LogSink::uninstall();
}
BENCHMARK(LogExportCollectAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
