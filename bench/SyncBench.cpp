/*
 * Times the outbox worker and the ride mirror on a real database file, with HTTP requests answered
 * inside the process. Each benchmark makes a Partition, sets the platform's answer, fills the
 * tables and then runs passes. The manual clock is not advanced, so times written during set-up
 * keep their distance from the worker's present. Where a pass uses up its work, the outbox is
 * emptied and refilled with the timer paused. Each benchmark also checks its outcome and reports
 * an error if the pass did not do the expected work.
 */
#include "api/TaldoClient.h"
#include "api/models/ActivityDetail.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "api/models/TrainerRideDetailOut.h"
#include "api/models/TrainerRidesOut.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "store/CacheRepository.h"
#include "store/Database.h"
#include "store/OutboxRepository.h"
#include "store/RideRepository.h"
#include "sync/CreatePlannedPayload.h"
#include "sync/DeletePlannedPayload.h"
#include "sync/OutboxPayload.h"
#include "sync/OutboxWorker.h"
#include "sync/Reachability.h"
#include "sync/RideMirror.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace taldo;

// Built on the first call and reused afterwards. Each benchmark calls it before making its
// Partition, so the application exists before any task is run.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_SyncBench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The platform in the process: each request is answered at once by `answer`.
class InProcessPlatform final : public api::HTTPTransport {
public:
    // Empty until a benchmark sets it, and calling an empty std::function throws, so it has to be
    // set before the first request.
    std::function<api::HTTPResult(const api::HTTPRequest &)> answer;
    QCoro::Task<api::HTTPResult> send(api::HTTPRequest request, std::stop_token) override
    {
        // An exception thrown by answer comes out where the task is awaited, which is how a
        // benchmark plays a failed connection. The stop token is not looked at.
        co_return answer(request);
    }
};

// Builds the body from the JSON text's bytes. The text is kept in a local so that begin and end
// belong to the same string.
template <class T>
api::HTTPResult json(const T &value, int status = 200)
{
    const std::string text = core::json::encodeText(value);
    return {{text.begin(), text.end()}, api::HTTPResponse{status, {}}};
}

QCoro::Task<std::string> fixedToken(std::stop_token)
{
    co_return "tok";
}

// A partition on disk, as the application keeps one.
struct Partition {
    // The order of the members matters. They are destroyed in reverse, so the worker goes before
    // the clock and database it was given, and the database before the folder that holds its file.
    QTemporaryDir dir;
    store::Database db{std::filesystem::path(dir.path().toStdString()) / "taldo-trainer.sqlite"};
    runtime::ManualClock clock;
    std::shared_ptr<InProcessPlatform> platform = std::make_shared<InProcessPlatform>();
    api::TaldoClient client{api::Config::default_(), platform, fixedToken};
    // Must come before reachability, whose initializer moves the receiving end out of this pair.
    // The sender stays here for the destructor.
    std::pair<runtime::Sender<bool>, runtime::Channel<bool>> pipe = runtime::Channel<bool>::make();
    sync::Reachability reachability{std::move(pipe.second), true};
    // The repositories given to the worker are built on the same database as those the benchmarks
    // make, so rows enqueued outside are the ones it finds.
    std::shared_ptr<sync::OutboxWorker> worker =
        sync::OutboxWorker::create(client, store::OutboxRepository(db), store::RideRepository(db),
                                   store::CacheRepository(db, clock), reachability, nullptr, std::nullopt,
                                   std::nullopt, nullptr, clock, std::chrono::seconds(15), nullptr);

    // Runs before any member is destroyed. Finishing the sender ends the channel, and runPending
    // lets whatever waits on it complete while the objects it uses still exist.
    ~Partition()
    {
        pipe.first.finish();
        runtime::runPending();
    }
};

// A pass over 500 due deletions that the platform accepts.
void outboxPassOf500(benchmark::State &state)
{
    application();
    Partition p;
    // Every request gets a 204 with no body, so each deletion counts as accepted.
    p.platform->answer = [](const api::HTTPRequest &) { return api::HTTPResult{{}, api::HTTPResponse{204, {}}}; };
    const store::OutboxRepository outbox(p.db);
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the items of the previous pass, so the count checked below is that of the 500 new
        // ones.
        p.db.writer()->write([](SQLite::Database &c) { c.exec("DELETE FROM outbox"); });
        for (int i = 0; i < 500; ++i) {
            const auto payload = sync::OutboxPayload::encode(sync::DeletePlannedPayload{"ps-" + std::to_string(i)});
            // The times run from 1 s to 0.501 s before the clock's present, one millisecond apart.
            // All lie in the past, so the items are due although the clock stands still, and no
            // two are equal.
            runtime::syncWait(outbox.enqueue(store::OutboxItem(core::Uuid::random(), store::OutboxKind::deletePlanned,
                                                               payload, 0, std::nullopt, std::nullopt,
                                                               store::OutboxState::pending, p.clock.wall() - 1.0 + i * 1e-3)));
        }
        state.ResumeTiming();
        const auto sent = runtime::syncWait(p.worker->runOnce());
        // Fewer or more than 500 would mean that another amount of work was timed, so the run ends
        // with an error.
        if (sent != 500) {
            state.SkipWithError(("sent " + std::to_string(sent)).c_str());
            break;
        }
    }
}
BENCHMARK(outboxPassOf500)->Unit(benchmark::kMillisecond)->Iterations(3);

// A mirror pass over a list of 300 rides the partition has (each with its
// file already), among 1,000 local rides.
void mirrorPassOver300Known(benchmark::State &state)
{
    application();
    Partition p;
    const store::RideRepository rides(p.db);
    api::TrainerRidesOut list;
    for (int i = 0; i < 1000; ++i) {
        store::RideRecord ride;
        ride.id = core::Uuid::random();
        ride.athleteId = "ath";
        ride.state = store::RideState::synced;
        ride.program.kind = "free";
        ride.program.title = "Libre";
        ride.program.on = "2024-01-01";
        // One ride a day. The multiplication has to be done in 64 bits: a 32-bit int would already
        // overflow at i = 25, with 2,160,000,000.
        ride.startedAtMs = 1700000000000 + std::int64_t(i) * 86400000;
        ride.activityId = "act-" + std::to_string(i);
        ride.fitPath = "/rides/" + std::to_string(i) + ".fit";
        ride.discardAfter = p.clock.wall() + 86400.0;
        ride.summary = store::RideSummary{};
        runtime::syncWait(rides.upsert(ride));
        // Only the first 300 rides are in the server's list. Each entry repeats the local ride's
        // activity id and start time, so the mirror can recognise it.
        if (i < 300) {
            api::TrainerRideOut entry;
            entry.id = *ride.activityId;
            entry.kind = "free";
            entry.on = "2024-01-01";
            entry.start_time = core::Instant::fromUnixMilliseconds(*ride.startedAtMs).iso8601();
            list.items.push_back(entry);
        }
    }
    // Encoded once, so building the list's JSON is not timed; each request gets a copy.
    const api::HTTPResult answer = json(list);
    p.platform->answer = [&](const api::HTTPRequest &) { return answer; };
    const sync::RideMirror mirror(p.client, rides, std::filesystem::path(p.dir.path().toStdString()) / "rides", "ath",
                                  std::nullopt, p.clock, nullptr);
    for (auto _ : state) {
        const auto pass = runtime::syncWait(mirror.run());
        if (!pass.errors.empty())
            state.SkipWithError(pass.errors.front().c_str());
    }
}
BENCHMARK(mirrorPassOver300Known)->Unit(benchmark::kMillisecond);

// A creation whose server search fails and whose session is found in the
// last of 50 cached 31-day calendars.
void createdSessionFoundInTheCache(benchmark::State &state)
{
    application();
    Partition p;
    const store::CacheRepository cache(p.db, p.clock);
    api::PlanSessionIn body;
    body.date = "2024-12-31";
    body.name = "Umbral";
    body.sport = "cycling";
    const core::Uuid workout = core::Uuid::random();
    const sync::CreatePlannedPayload creation(body, "w:2024-12-31", workout, 1);
    for (int c = 0; c < 50; ++c) {
        api::PlanCalendar calendar;
        for (int d = 0; d < 31; ++d) {
            api::PlanCalendarPlanned planned;
            planned.id = "ps-" + std::to_string(c) + "-" + std::to_string(d);
            // Among 1,550 entries only the last, ps-49-30, has the date of the creation. The
            // others get a day in 2023, so the search has to go through them without a match.
            planned.day = c == 49 && d == 30 ? "2024-12-31" : "2023-01-" + std::to_string(10 + d);
            calendar.days.push_back(api::CalendarDay{});
            calendar.planned.push_back(planned);
            if (c == 49 && d == 30) {
                // The description is taken from the payload and not from body, so the cached
                // session carries exactly what the creation does. It is stored under the worker's
                // own key, where the worker looks for it.
                api::PlanSession session;
                session.id = planned.id;
                session.description = creation.body.description;
                runtime::syncWait(cache.put(sync::OutboxWorker::sessionKey(session.id), session));
            }
        }
        char key[64];
        // Zero padding keeps the 50 keys distinct and makes their text order follow the numbers:
        // calendar.07.07 comes before calendar.49.49, which holds the match.
        std::snprintf(key, sizeof key, "calendar.%02d.%02d", c, c);
        runtime::syncWait(cache.put(key, calendar));
    }
    // Every request fails as a transport error, which leaves the cache as the only place to find
    // the session.
    p.platform->answer = [](const api::HTTPRequest &) -> api::HTTPResult { throw api::TransportError("offline"); };
    const store::OutboxRepository outbox(p.db);
    for (auto _ : state) {
        state.PauseTiming();
        // The rows under planned.created. go as well, so no pass can profit from what an earlier
        // one stored there. The calendars and the session stay.
        p.db.writer()->write([](SQLite::Database &c) { c.exec("DELETE FROM outbox; DELETE FROM cache WHERE key LIKE 'planned.created.%'"); });
        runtime::syncWait(outbox.enqueue(store::OutboxItem(core::Uuid::random(), store::OutboxKind::createPlanned,
                                                           sync::OutboxPayload::encode(creation), 0, std::nullopt,
                                                           std::nullopt, store::OutboxState::pending, p.clock.wall())));
        state.ResumeTiming();
        runtime::syncWait(p.worker->runOnce());
    }
    // Each iteration empties the outbox first, so only the last item is left to check here. The
    // test for an empty list comes before front().
    const auto done = runtime::syncWait(outbox.all());
    if (done.empty() || done.front().state != store::OutboxState::done)
        state.SkipWithError("the session was not found in the cache");
}
BENCHMARK(createdSessionFoundInTheCache)->Unit(benchmark::kMillisecond);

} // namespace
