#include "OutboxFixture.h"

#include "core/support/Text.h"
#include "sync/PullWorker.h"
#include "sync/RideMirror.h"

#include <QDateTime>
#include <QLocale>

#include <deque>

namespace taldo::sync::testing {
namespace {

using Step = FakePlatform::Step;

// One ride, one entry: copies of a ride that reached the server more than
// once, passes of the mirror that overlap, answers that name something the
// server does not hold, and the server asking the app to slow down.
class OutboxCopiesTest : public OutboxFixture {
protected:
    PullWorker puller{client, cache, library, settings, auth.get(), clock, rides, ridesDirectory, "ath-1"};


    PullResult pull() { return await(puller.pullRides()); }

    std::size_t files() const
    {
        std::size_t n = 0;
        if (std::filesystem::exists(ridesDirectory))
            for (const auto &entry : std::filesystem::directory_iterator(ridesDirectory))
                n += entry.path().extension() == ".fit";
        return n;
    }

    // A FIT activity of a minute recorded elsewhere, starting at `startMs`.
    static std::vector<std::uint8_t> fitAt(std::int64_t startMs)
    {
        core::FitActivity activity{};
        activity.start = startMs;
        for (std::int64_t i = 0; i < 60; ++i) {
            core::FitSample s{};
            s.t = startMs + i * 1000;
            s.power_w = 180;
            s.distance_m = 8.0 * static_cast<double>(i);
            activity.samples.push_back(s);
        }
        return core::FitActivityEncoder::encode(activity);
    }

    static Reply cut()
    {
        return Reply::verbatim("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 400\r\n"
                               "Connection: close\r\n\r\n{\"activity\":{\"id\":\"act-");
    }
};

// Two passes that mirror the same new server ride at once, by every order of
// their steps (list and local read, detail, file, store) that the answers'
// timing allows, each pass on its own and both through the pull worker: the
// partition holds one row and one file of the ride.
TEST_F(OutboxCopiesTest, TwoPassesAtOnceStoreANewServerRideOnce)
{
    struct Case {
        const char *what;
        bool throughThePuller;
        // Seconds each answer takes, for the first and the second request
        // of its kind: the list, the detail, the file.
        std::array<int, 2> list, detail, file;
    };
    const std::vector<Case> cases{
        {"in lockstep", false, {1, 1}, {1, 1}, {1, 1}},
        {"the second lists after the first stored", false, {1, 9}, {1, 1}, {1, 1}},
        {"the second lists while the first fetches the detail", false, {1, 2}, {3, 1}, {1, 1}},
        {"the second lists while the first downloads", false, {1, 3}, {1, 1}, {5, 1}},
        {"the second stores first", false, {1, 2}, {1, 1}, {9, 1}},
        {"the second stores just after the first", false, {1, 1}, {1, 1}, {1, 2}},
        {"two pulls asked for together", true, {1, 1}, {1, 1}, {1, 1}},
        {"two pulls, the first's file late", true, {1, 1}, {1, 1}, {9, 1}},
    };
    const std::int64_t elsewhereStart = 1704000000000;
    const auto fit = fitAt(elsewhereStart);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM ride");
        std::filesystem::remove_all(ridesDirectory);
        platform.uploads.clear();
        platform.store("elsewhere", fit);
        const std::string id = platform.uploads.back().activityId;

        // Every answer comes after its case's delay, on the manual clock.
        std::map<std::string, int> seen;
        std::vector<runtime::MonotonicTime> due;
        const auto delayed = [&](const std::string &kind, const std::array<int, 2> &delays, Reply reply) {
            const int n = seen[kind]++;
            const int seconds = delays[static_cast<std::size_t>(std::min(n, 1))];
            due.push_back(clock.now() + std::chrono::seconds(seconds));
            return reply.after(std::chrono::seconds(seconds));
        };
        api::TrainerRideOut entry;
        entry.id = id;
        entry.kind = "free";
        entry.on = "2024-01-01";
        entry.start_time = core::Instant::fromUnixMilliseconds(elsewhereStart).iso8601();
        entry.elapsed_s = 60;
        api::TrainerRideDetailOut detail;
        detail.id = id;
        detail.start_time = entry.start_time;
        detail.fit_url = "storage/rides/" + id + ".fit?token=t";
        server.route("GET", api("v1/trainer/rides"),
                     [&](const auto &) { return delayed("list", c.list, ok(api::TrainerRidesOut{{entry}})); });
        server.route("GET", api("v1/trainer/rides/" + id),
                     [&](const auto &) { return delayed("detail", c.detail, ok(detail)); });
        server.route("GET", "/sb/storage/rides/" + QByteArray::fromStdString(id) + ".fit", [&](const auto &) {
            return delayed("file", c.file,
                           Reply::bytes(200, QByteArray(reinterpret_cast<const char *>(fit.data()),
                                                        static_cast<qsizetype>(fit.size()))));
        });

        int done = 0;
        const auto run = [&]() -> QCoro::Task<std::int64_t> {
            std::int64_t stored = 0;
            if (c.throughThePuller) {
                stored = (co_await puller.pullRides()).rides;
            } else {
                const RideMirror mirror(client, rides, ridesDirectory, "ath-1", settings, clock, nullptr);
                stored = (co_await mirror.run()).rides;
            }
            ++done;
            co_return stored;
        };
        auto first = run();
        auto second = run();
        // Each step waits until every running pass waits for an answer due
        // later (through the puller, one runs while the other waits its turn).
        for (int tick = 0; tick < 40 && done < 2; ++tick) {
            test::pumpUntil([&] {
                const auto waiting = std::count_if(due.begin(), due.end(), [&](auto at) { return at > clock.now(); });
                const int running = c.throughThePuller ? std::min(1, 2 - done) : 2 - done;
                return done == 2 || waiting == running;
            });
            clock.advance(1s);
        }
        ASSERT_EQ(done, 2);
        const std::int64_t stored = await(std::move(first)) + await(std::move(second));
        EXPECT_EQ(stored, 1);
        const auto listed = history();
        EXPECT_EQ(listed.size(), 1u);
        EXPECT_EQ(files(), 1u);
        if (listed.size() != 1)
            continue;
        EXPECT_EQ(listed[0].activityId, id);

        // A later pass finds the row.
        server.route("GET", api("v1/trainer/rides"), ok(api::TrainerRidesOut{{entry}}));
        EXPECT_EQ(pull().rides, 0);
        EXPECT_EQ(history().size(), 1u);
    }
}

// A ride whose file reached the server three times, the copies unmarked:
// the ride is linked to the copy whose answer arrived, and the next pull
// lists it once, with only its own file, next to a ride recorded elsewhere.
TEST_F(OutboxCopiesTest, UnmarkedCopiesOfARideRecordedHereAreListedOnce)
{
    platform.marksCopies = false;
    const RideRecord saved = savedRide(3);
    platform.store("elsewhere", fitAt(1704000000000));
    platform.script["upload " + key(saved)] = {Step::actThen(cut()), Step::actThen(Reply::text(201, "<html/>", "text/html"))};
    await(worker->enqueueUpload(uploadOf(saved)));
    for (int attempt = 0; attempt < 3; ++attempt) {
        pass();
        clock.advance(20s);
    }
    ASSERT_EQ(only().state, OutboxState::done);
    ASSERT_EQ(platform.uploadsOf(key(saved)), 3u);
    EXPECT_EQ(await(rides.get(saved.id))->activityId, "act-4");

    const PullResult pulled = pull();
    EXPECT_EQ(pulled.errors, std::vector<std::string>{});
    const auto listed = history();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, saved.id);
    EXPECT_EQ(listed[1].activityId, "act-1");
    EXPECT_EQ(files(), 2u);
}

// Rows earlier versions left: a server ride mirrored twice, and the mirror's
// copy of a ride recorded here under another copy's id. The next pull keeps
// one row of the first, with one file, and removes the copy of the second;
// the rides recorded here keep all of their own.
TEST_F(OutboxCopiesTest, ThePullRepairsRidesHeldTwice)
{
    platform.marksCopies = false;
    RideRecord recorded = savedRide(4);
    recorded.sampleCount = 60;
    recorded.state = RideState::synced;
    platform.store(key(recorded), fileOf(recorded)); // act-1
    platform.store(key(recorded), fileOf(recorded)); // act-2, unmarked
    platform.store("elsewhere", fitAt(1704000000000)); // act-3
    recorded.activityId = "act-1";
    recorded.uploadedAt = clock.wall() - 40.0;
    recorded.discardAfter = clock.wall() + 86400.0;
    await(rides.upsert(recorded));
    RideRecord unlinked = savedRide(5); // recorded here, its upload still waiting

    std::vector<std::filesystem::path> leftovers;
    const auto mirrored = [&](const std::string &id, std::int64_t startMs) {
        api::TrainerRideOut entry;
        entry.id = id;
        entry.kind = "free";
        entry.on = "2024-01-01";
        entry.start_time = core::Instant::fromUnixMilliseconds(startMs).iso8601();
        RideMirror::Start start{startMs, 0};
        const auto startDate = core::Instant::fromUnixMilliseconds(startMs);
        RideRecord copy = RideMirror::record(entry, {}, start, "ath-1", startDate, clock.wall() + 86400.0, clock.wall() - 30);
        copy.id = core::Uuid::random();
        const auto file = store::Paths::fit(copy.id, ridesDirectory);
        QFile out(QString::fromStdString(file.string()));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("fit");
        copy.fitPath = file.string();
        leftovers.push_back(file);
        await(rides.upsert(copy));
    };
    mirrored("act-3", 1704000000000);
    mirrored("act-3", 1704000000000);
    mirrored("act-2", *recorded.startedAtMs);
    mirrored("act-9", *unlinked.startedAtMs + 1500);
    ASSERT_EQ(history().size(), 6u);

    pull();
    const auto listed = history();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], unlinked);
    EXPECT_EQ(listed[1], recorded);
    EXPECT_EQ(listed[2].activityId, "act-3");
    EXPECT_EQ(files(), 3u);
    EXPECT_EQ(std::count_if(leftovers.begin(), leftovers.end(), [](const auto &f) { return std::filesystem::exists(f); }),
              1);
    EXPECT_TRUE(std::filesystem::exists(*recorded.fitPath));
    EXPECT_TRUE(std::filesystem::exists(*unlinked.fitPath));
}

// A 201 naming an activity the server does not serve: the ride is not taken
// as synced; the item waits, says why, and is sent again.
TEST_F(OutboxCopiesTest, AnAnswerNamingAnActivityTheServerDoesNotServeIsSentAgain)
{
    const RideRecord saved = savedRide(1);
    api::TrainerUploadOut phantom;
    phantom.activity.id = "act-99";
    phantom.activity.source = "trainer";
    platform.script["upload " + key(saved)] = {Step::refuse(201, json(phantom))};
    await(worker->enqueueUpload(uploadOf(saved)));
    EXPECT_EQ(pass(), 1);
    const OutboxItem waiting = only();
    EXPECT_EQ(waiting.state, OutboxState::pending);
    EXPECT_EQ(waiting.attempts, 1);
    EXPECT_TRUE(waiting.lastError && !waiting.lastError->empty());
    const auto ride = await(rides.get(saved.id));
    EXPECT_EQ(ride->state, RideState::syncPending);
    EXPECT_EQ(ride->activityId, std::nullopt);
    EXPECT_EQ(ride->discardAfter, std::nullopt);

    clock.advance(4s);
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(only().state, OutboxState::done);
    EXPECT_EQ(await(rides.get(saved.id))->activityId, "act-1");
    EXPECT_EQ(platform.uploadsOf(key(saved)), 1u);
}

// A copy marked as the duplicate of a ride the server does not serve, or of
// one that starts elsewhere, keeps its own id; a 401 on the look-up takes
// one refresh and links the ride to its first copy.
TEST_F(OutboxCopiesTest, ADuplicateIsFollowedOnlyToThisRidesFirstCopy)
{
    enum class Fault { notServed, startsElsewhere, expiredToken };
    struct Case {
        const char *what;
        Fault fault;
        std::string linked;
        std::size_t refreshes;
    };
    const std::vector<Case> cases{
        {"the first copy is not served", Fault::notServed, "act-2", 0},
        {"the first copy starts elsewhere", Fault::startsElsewhere, "act-2", 0},
        {"the token expired before the look-up", Fault::expiredToken, "act-1", 1},
    };
    std::uint8_t n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM outbox");
        sql("DELETE FROM ride");
        platform.uploads.clear();
        const std::size_t refreshesBefore = server.count("POST", "/sb/auth/v1/token");
        const RideRecord saved = savedRide(++n);
        await(worker->enqueueUpload(uploadOf(saved)));
        platform.store(key(saved), fileOf(saved)); // act-1
        if (c.fault == Fault::notServed)
            platform.uploads[0].activityId = "act-gone"; // marked as the duplicate's first copy, then gone
        if (c.fault == Fault::startsElsewhere)
            platform.uploads[0].start = core::Instant::fromUnixMilliseconds(*saved.startedAtMs + 3000).iso8601();
        if (c.fault == Fault::expiredToken)
            platform.script["ride act-2"] = {Step::refuse(401, R"({"title":"JWT expired"})")};
        sql("UPDATE outbox SET state = 'inFlight', attempts = 1");
        pass();
        // The copy the server made of the second sending, marked.
        ASSERT_EQ(platform.uploads.size(), 2u);
        EXPECT_EQ(platform.uploads[1].duplicateOf, platform.uploads[0].activityId);
        if (only().state != OutboxState::done) {
            clock.advance(20s);
            pass();
        }
        EXPECT_EQ(only().state, OutboxState::done);
        const auto linked = await(rides.get(saved.id));
        EXPECT_EQ(linked->state, RideState::synced);
        EXPECT_EQ(linked->activityId, c.linked);
        EXPECT_EQ(server.count("POST", "/sb/auth/v1/token") - refreshesBefore, c.refreshes);
    }
}

// The server's Retry-After, in seconds or as a date, holds the item's next
// attempt at least that long, up to the longest backoff; without it the
// backoff is as always.
TEST_F(OutboxCopiesTest, RetryAfterHoldsTheNextAttempt)
{
    const auto httpDate = [&](double secondsAhead) {
        const auto at = QDateTime::fromMSecsSinceEpoch((clock.wall() + secondsAhead).unixMilliseconds(), Qt::UTC);
        return QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toUtf8();
    };
    struct Case {
        const char *what;
        int status;
        std::optional<QByteArray> retryAfter; // "date": a date 120 s ahead
        int held; // seconds without another attempt
    };
    const std::vector<Case> cases{
        {"429, 120 s", 429, "120", 120},
        {"503, a date 120 s ahead", 503, "date", 120},
        {"429, 3600 s", 429, "3600", static_cast<int>(OutboxWorker::maxBackoff)},
        {"429 without it", 429, std::nullopt, 2},
    };
    std::uint8_t n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM outbox");
        const RideRecord saved = savedRide(++n);
        Reply busy = Reply::json(c.status, R"({"title":"Slow down"})");
        if (c.retryAfter)
            busy.header("Retry-After", *c.retryAfter == "date" ? httpDate(120) : *c.retryAfter);
        platform.script["upload " + key(saved)] = {Step::reply(busy)};
        await(worker->enqueueUpload(uploadOf(saved)));
        EXPECT_EQ(pass(), 1);
        EXPECT_EQ(only().state, OutboxState::pending);
        EXPECT_EQ(only().attempts, 1);
        clock.advance(std::chrono::seconds(c.held - 1));
        EXPECT_EQ(pass(), 0) << "attempted again before the server's time";
        clock.advance(3s);
        EXPECT_EQ(pass(), 1);
        EXPECT_EQ(only().state, OutboxState::done);
    }
}

} // namespace
} // namespace taldo::sync::testing
