/*
 * Exercises the plan side of the app model against a real store and a scripted server: reading
 * from the cache, fetching programs and sessions, and queueing edits. A typical test opens a
 * partition with guest() or athlete(), puts rows into its cache, calls the model, and then
 * inspects the result, the cache, the outbox or the requests received. The cached thresholds tie
 * much of this together, because the FTP found there decides both the key of a stored program and
 * the value sent to the server. Queued edits are also mirrored into the cached copies, so they
 * show before the server has answered.
 */
#include "PlanAppFixture.h"

#include "core/support/RecordCoding.h"
#include "store/RideRepository.h"
#include "sync/DeletePlannedPayload.h"
#include "sync/OutboxPayload.h"
#include "sync/PatchPlannedPayload.h"
#include "support/HangGuard.h"

#include <QProcess>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// Without a value in_force stays empty, which stands for an entry that exists but has no threshold
// in force. That is a different case from a value of 0, which ProgramKeyWithoutAnFtp covers.
api::ThresholdEntry ftpEntry(std::string discipline, std::optional<double> value)
{
    api::ThresholdEntry e;
    e.metric = "ftp";
    e.discipline = std::move(discipline);
    if (value) {
        e.in_force.emplace();
        e.in_force->value = *value;
    }
    return e;
}

class AppModelPlan : public PlanAppFixture {};

TEST_F(AppModelPlan, CachedFtpFollowsDisciplineAndInForce)
{
    AppModel &app = guest();
    struct Row {
        const char *name;
        std::vector<api::ThresholdEntry> items;
        std::optional<double> ftp;
    };
    api::ThresholdEntry lthr = ftpEntry("bike", 171);
    lthr.metric = "lthr";
    // The bike entry wins wherever it stands in the list; failing that, the first FTP of another
    // discipline is taken, so run with 300 beats swim with 120. The choice is made before the
    // value is looked at: in the third row the first bike entry is chosen and has none, and the
    // second one with 250 is not tried. The lthr entry is for the bike as well, but its metric
    // rules it out.
    const Row rows[] = {
        {"bike after run", {ftpEntry("run", 300), ftpEntry("bike", 250)}, 250},
        {"other disciplines only", {lthr, ftpEntry("run", 300), ftpEntry("swim", 120)}, 300},
        {"the chosen entry lacks a value", {ftpEntry("bike", std::nullopt), ftpEntry("bike", 250)}, std::nullopt},
        {"no ftp", {lthr}, std::nullopt},
    };
    for (const auto &row : rows) {
        api::ThresholdsOut thresholds;
        thresholds.items = row.items;
        await(app.cache()->put("thresholds", thresholds));
        EXPECT_EQ(await(app.cachedFTP()), row.ftp) << row.name;
    }
    // A plain string is valid content for the cache but does not decode as thresholds. The model
    // has to treat such a row like an absent one instead of letting the error out.
    await(app.cache()->put("thresholds", std::string("no es un umbral")));
    EXPECT_EQ(await(app.cachedFTP()), std::nullopt) << "an unreadable row";
}

TEST_F(AppModelPlan, NothingWithoutAPartition)
{
    // make() alone neither starts the app nor signs anyone in, so no partition is open. Reads then
    // come back empty and edits report false, since there is no outbox to take them.
    AppModel &app = make();
    EXPECT_EQ(await(app.cachedFTP()), std::nullopt);
    EXPECT_TRUE(await(app.cachedProgramKeys()).empty());
    EXPECT_TRUE(await(app.cachedCalendars()).empty());
    EXPECT_TRUE(await(app.queuePatch("p", {}))) << "an empty patch is always done";
    api::PlanSessionPatch rename;
    rename.name = "Otra";
    EXPECT_FALSE(await(app.queuePatch("p", rename)));
    EXPECT_FALSE(await(app.queueDelete("p")));
    EXPECT_TRUE(await(app.localDoneRides(7)).empty());
}

TEST_F(AppModelPlan, ProgramKeysAndCalendarsInFetchOrder)
{
    AppModel &app = guest();
    seed(app);
    await(app.cache()->put("program.protocol.ramp.250", fixture<core::TrainerProgram>("program-umbral-250.json")));
    // The clock moves between the writes so that the rows get different fetch times. With equal
    // times the order of the calendars would not be settled by the fetch.
    clock->advance(10s);
    await(app.cache()->put("calendar.2024-03-11.2024-03-17", calendar("2024-03-11", "2024-03-17")));
    clock->advance(10s);
    await(app.cache()->put("calendar.2024-01-01.2024-01-31", calendar("2024-01-01", "2024-01-31")));
    await(app.cache()->put("calendar.broken", std::string("no es un calendario")));

    EXPECT_EQ(await(app.cachedProgramKeys()),
              (std::set<std::string>{"program.p-umbral.250", "program.protocol.ramp.250"}));
    const auto calendars = await(app.cachedCalendars());
    ASSERT_EQ(calendars.size(), 3u) << "the unreadable calendar is left out";
    EXPECT_EQ(calendars[0].value.from, "2024-02-26");
    EXPECT_EQ(calendars[1].value.from, "2024-03-11");
    // Sorted by key, the January calendar would come first. It was stored last, 20 s after the
    // seeded one, so it has to come last.
    EXPECT_EQ(calendars[2].value.from, "2024-01-01") << "newest fetch last, whatever the key";
}

TEST_F(AppModelPlan, TodayIsTheLocalDay)
{
    LocalZone pacific("America/Los_Angeles");
    // Los Angeles is at UTC-7 on this date, so its midnight falls at 07:00Z. Half an hour earlier
    // the UTC date is already the 15th, but the local day is still the 14th.
    EXPECT_EQ(AppModel::todayISO(at("2024-03-15T06:30:00Z")), "2024-03-14") << "23:30 on the 14th";
    EXPECT_EQ(AppModel::todayISO(at("2024-03-15T07:00:00Z")), "2024-03-15");
}

// A cached program is used as it is, offline and signed out alike; one cached
// for another FTP is not found, and then nothing is asked.
TEST_F(AppModelPlan, CachedProgramWithoutTheServer)
{
    // This has to be set before guest() starts the app; later changes go through setOnline().
    onlineAtStart = false;
    AppModel &app = guest();
    seed(app);
    const auto program = fixture<core::TrainerProgram>("program-umbral-250.json");
    EXPECT_EQ(await(app.plannedProgram("p-umbral")), (AppModel::ProgramResult{program, std::nullopt}));
    setOnline(app, true);
    EXPECT_EQ(await(app.plannedProgram("p-umbral")), (AppModel::ProgramResult{program, std::nullopt}))
        << "signed out, online";

    api::ThresholdsOut higher = fixture<api::ThresholdsOut>("thresholds.json");
    // The lookup key now ends in .260, while the seeded program is stored under .250. This relies
    // on items[1] of the fixture being the entry that cachedFTP() picks.
    higher.items[1].in_force->value = 260;
    await(app.cache()->put("thresholds", higher));
    // An empty result has neither a program nor a problem, so a guest without a matching program
    // is not shown an error.
    EXPECT_EQ(await(app.plannedProgram("p-umbral")), AppModel::ProgramResult{});
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AppModelPlan, ProgramsFetchedCachedOrRefused)
{
    AppModel &app = athlete();
    api::ThresholdsOut thresholds;
    thresholds.items = {ftpEntry("bike", 249.5)};
    await(app.cache()->put("thresholds", thresholds));
    auto program = fixture<core::TrainerProgram>("program-umbral-250.json");
    // The replies are used up one per request, in this order: a program, a refusal with a body,
    // and a connection reset after the request was read.
    server.route("GET", "/api/v1/trainer/program",
                 std::vector<Reply>{okJson(program),
                                    Reply::json(404, R"({"title":"No existe","status":404})"),
                                    Reply::resetting(Reply::Reset::afterReading)});

    EXPECT_EQ(await(app.plannedProgram("p-umbral")), (AppModel::ProgramResult{program, std::nullopt}));
    // The request carries the exact FTP of 249.5, and only the cache key is rounded, to 250. Code
    // that looks for the stored program has to round in the same way.
    EXPECT_EQ(server.requests().back().query(), "planned_id=p-umbral&ftp_w=249.5");
    EXPECT_TRUE(cached<core::TrainerProgram>(app, "program.p-umbral.250")) << "stored under the rounded FTP";

    const auto refused = await(app.protocolProgram("ramp"));
    EXPECT_FALSE(refused.program);
    ASSERT_TRUE(refused.problem);
    EXPECT_EQ(refused.problem->status, 404);
    EXPECT_EQ(refused.problem->title, "No existe");
    EXPECT_EQ(server.requests().back().query(), "protocol_id=ramp&ftp_w=249.5");

    const auto unanswered = await(app.protocolProgram("ramp"));
    // With no HTTP answer there is no status to pass on, so the problem has status 0 and a text of
    // the app's own. Neither this failure nor the 404 before it leaves a row in the cache.
    EXPECT_EQ(unanswered, (AppModel::ProgramResult{std::nullopt, api::Problem(0, "Sin conexión. Inténtalo de nuevo.")}));
    EXPECT_FALSE(cached<core::TrainerProgram>(app, "program.protocol.ramp.250"));
}

TEST_F(AppModelPlan, ProgramKeyWithoutAnFtp)
{
    AppModel &app = athlete();
    api::ThresholdsOut zero;
    zero.items = {ftpEntry("bike", 0)};
    await(app.cache()->put("thresholds", zero));
    const auto program = fixture<core::TrainerProgram>("program-umbral-250.json");
    server.route("GET", "/api/v1/trainer/program", okJson(program));
    await(app.plannedProgram("p-umbral"));
    EXPECT_EQ(server.requests().back().query(), "planned_id=p-umbral&ftp_w=0") << "a zero FTP is still sent";
    // Zero and a missing FTP part ways here: 0 is sent in the query, yet the key gets the suffix
    // none instead of 0. Without thresholds, as below, ftp_w is left out of the query altogether.
    EXPECT_TRUE(cached<core::TrainerProgram>(app, "program.p-umbral.none"));
    await(app.cache()->remove("thresholds"));
    await(app.plannedProgram("q"));
    EXPECT_EQ(server.requests().back().query(), "planned_id=q");
}

// The partition closes while the program is on its way: the program comes
// back, and nothing is written anywhere.
TEST_F(AppModelPlan, PartitionClosedDuringTheRequest)
{
    AppModel &app = athlete();
    server.route("GET", "/api/v1/trainer/program", Reply::held());
    bool done = false;
    AppModel::ProgramResult result;
    // The coroutine writes to result and done by reference, so the test must not return before
    // done is set. Running it detached leaves the test free to sign out while the request is open.
    runtime::detach(
        [&]() -> QCoro::Task<void> {
            result = co_await app.plannedProgram("p-umbral");
            done = true;
        },
        "program");
    // Waiting until the server holds the request makes sure that the sign-out falls between the
    // question and the answer, and not before the request was sent.
    taldo::test::pumpUntil([&] { return server.heldCount() == 1; });
    await(app.signOut());
    ASSERT_EQ(app.athleteId(), store::Paths::guest);
    server.answerHeld(okJson(fixture<core::TrainerProgram>("program-umbral-250.json")));
    taldo::test::pumpUntil([&] { return done; });
    EXPECT_TRUE(result.program);
    EXPECT_TRUE(await(app.cache()->keys("program.")).empty()) << "not in the guest's partition";
    // Signing out has switched app.cache() to the guest's partition, so the athlete's database is
    // opened directly by its path to look inside.
    store::Database athleteDb(store::Paths::database("u-1"));
    EXPECT_TRUE(await(store::CacheRepository(athleteDb).keys("program.")).empty()) << "nor in the closed one";
}

TEST_F(AppModelPlan, RefreshKeepsTheServersCopy)
{
    AppModel &app = athlete();
    seed(app);
    auto server1 = fixture<api::PlanSession>("session-umbral.json");
    server1.name = "Del servidor";
    const QByteArray path = "/api/v1/planning/sessions/p-umbral";
    server.route("GET", path,
                 std::vector<Reply>{okJson(server1), Reply::json(404, R"({"title":"No existe","status":404})"),
                                    Reply::resetting(Reply::Reset::afterReading)});

    setOnline(app, false);
    api::PlanSessionPatch rename;
    rename.name = "Mío";
    ASSERT_TRUE(await(app.queuePatch("p-umbral", rename)));
    // The name comes from the queued edit, which queuePatch() has already mirrored into the cached
    // session.
    EXPECT_EQ(await(app.refreshPlannedSession("p-umbral")).session->name, "Mío") << "offline: the cached copy";
    EXPECT_EQ(server.count("GET", path), 0u);

    setOnline(app, true);
    const auto fresh = await(app.refreshPlannedSession("p-umbral"));
    EXPECT_EQ(fresh.session, server1) << "the queued edit is not laid over the server's copy";
    EXPECT_FALSE(fresh.problem);
    EXPECT_EQ(cached<api::PlanSession>(app, kUmbralSession)->value, server1);

    // The cached row is removed first, so that the 404 is seen without a copy to fall back on. In
    // the last case the row is there again, and the result carries both the cached session and the
    // problem.
    await(app.cache()->remove(kUmbralSession));
    const auto missing = await(app.refreshPlannedSession("p-umbral"));
    EXPECT_FALSE(missing.session);
    EXPECT_EQ(missing.problem->status, 404);
    EXPECT_EQ(missing.problem->title, "No existe");

    await(app.cache()->put(kUmbralSession, server1));
    const auto unanswered = await(app.refreshPlannedSession("p-umbral"));
    EXPECT_EQ(unanswered.session, server1);
    EXPECT_EQ(unanswered.problem, api::Problem(0, "Sin conexión. Inténtalo de nuevo."));
}

TEST_F(AppModelPlan, PatchQueuedAndMirroredEverywhere)
{
    onlineAtStart = false;
    AppModel &app = guest();
    seed(app);
    // A second calendar overlapping the first, and one without the session.
    auto week = fixture<api::PlanCalendar>("calendar-march-2024.json");
    week.from = "2024-03-11";
    week.to = "2024-03-17";
    await(app.cache()->put("calendar.2024-03-11.2024-03-17", week));
    await(app.cache()->put("calendar.2024-01-01.2024-01-31", calendar("2024-01-01", "2024-01-31")));
    // Moving the clock on by a minute makes the check of fetchedAt below meaningful: a row that
    // was not written again would still have the older time.
    clock->advance(60s);

    api::PlanSessionPatch patch;
    patch.date = "2024-03-14";
    patch.name = "Umbral corto";
    patch.key = false;
    patch.description = "Solo un bloque.";
    patch.duration_s = 1800;
    ASSERT_TRUE(await(app.queuePatch("p-umbral", patch)));

    const auto items = outbox(app);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, store::OutboxKind::patchPlanned);
    EXPECT_EQ(items[0].state, store::OutboxState::pending);
    // The payload holds the whole patch, including the duration of 1800. The cached copies do not
    // take that field over: the calendar keeps 3600 and the session has no duration.
    EXPECT_EQ(sync::OutboxPayload::decode<sync::PatchPlannedPayload>(items[0].payload),
              (sync::PatchPlannedPayload{"p-umbral", patch}));

    for (const char *key : {kMarchCalendar, "calendar.2024-03-11.2024-03-17", "calendar.2024-01-01.2024-01-31"}) {
        const auto entry = cached<api::PlanCalendar>(app, key);
        ASSERT_TRUE(entry) << key;
        EXPECT_EQ(entry->fetchedAt, clock->wall()) << key << " is written back";
        for (const auto &p : entry->value.planned)
            if (p.id == "p-umbral") {
                EXPECT_EQ(p.day, "2024-03-14");
                EXPECT_EQ(p.name, "Umbral corto");
                EXPECT_FALSE(p.key);
                EXPECT_EQ(p.duration_s, 3600) << "fields the calendar does not mirror stay";
            }
    }
    const auto session = cached<api::PlanSession>(app, kUmbralSession)->value;
    EXPECT_EQ(session.date, "2024-03-14");
    EXPECT_EQ(session.name, "Umbral corto");
    EXPECT_EQ(session.description, "Solo un bloque.");
    EXPECT_FALSE(session.key);
    EXPECT_EQ(session.duration_s, std::nullopt);

    EXPECT_TRUE(await(app.queuePatch("p-umbral", {})));
    EXPECT_EQ(outbox(app).size(), 1u) << "an empty patch queues nothing";
}

TEST_F(AppModelPlan, DeletionQueuedAndMirrored)
{
    AppModel &app = guest();
    seed(app);
    ASSERT_TRUE(await(app.queueDelete("p-umbral")));
    const auto items = outbox(app);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, store::OutboxKind::deletePlanned);
    EXPECT_EQ(sync::OutboxPayload::decode<sync::DeletePlannedPayload>(items[0].payload),
              sync::DeletePlannedPayload{"p-umbral"});
    std::vector<std::string> left;
    const auto calendar = cached<api::PlanCalendar>(app, kMarchCalendar);
    for (const auto &p : calendar->value.planned)
        left.push_back(p.id);
    // The deleted session is taken out of the calendar without disturbing the others, and its own
    // row goes too.
    EXPECT_EQ(left, (std::vector<std::string>{"p-rodaje", "p-test", "p-tp", "p-missed"})) << "in their order";
    EXPECT_FALSE(cached<api::PlanSession>(app, kUmbralSession));
    EXPECT_TRUE(cached<core::TrainerProgram>(app, kUmbralProgram)) << "programs stay";
}

// The outbox refuses the item: false, and the cache keeps its values. The
// outbox table is dropped behind the app's back with the sqlite3 tool.
TEST_F(AppModelPlan, RefusedByTheOutbox)
{
    AppModel &app = guest();
    seed(app);
    const QString db = QString::fromStdString(store::Paths::database(std::string(store::Paths::guest)).string());
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {db, QStringLiteral("DROP TABLE outbox;")});
    ASSERT_TRUE(sqlite.waitForFinished(taldo::test::hangGuardMs));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();

    api::PlanSessionPatch rename;
    rename.name = "Otra";
    EXPECT_FALSE(await(app.queuePatch("p-umbral", rename)));
    EXPECT_FALSE(await(app.queueDelete("p-umbral")));
    // The mirrored copies may change only if the outbox has taken the item. Otherwise the app
    // would show an edit that is never going to be sent.
    EXPECT_EQ(cached<api::PlanSession>(app, kUmbralSession)->value.name, "Umbral 2x20");
    EXPECT_EQ(cached<api::PlanCalendar>(app, kMarchCalendar)->value,
              fixture<api::PlanCalendar>("calendar-march-2024.json"));
}

TEST_F(AppModelPlan, LocalDoneRidesOfTheLastDays)
{
    AppModel &app = guest();
    // The time is read once from the test's clock, so that an age of exactly seven days can be set
    // to the second.
    const auto now = clock->wall();
    auto ride = [&](std::string planned, double ageSeconds, store::RideState state = store::RideState::synced) {
        store::RideRecord r;
        r.id = core::Uuid::random();
        r.athleteId = std::string(store::Paths::guest);
        r.state = state;
        if (!planned.empty())
            r.program.planned_id = planned;
        r.startedAtMs = (now - ageSeconds).unixMilliseconds();
        r.summary.emplace();
        r.updatedAt = now;
        return r;
    };
    const auto week = 7 * 86400.0;
    auto noSummary = ride("c", 60);
    noSummary.summary.reset();
    const auto older = ride("a", 3600);
    const auto newer = ride("a", 60, store::RideState::savedLocal);
    // Only finished rides with a summary and a planned id count. The limit includes its edge: c2
    // started exactly 604800 s ago and is kept, while b is one second older and drops out. A ride
    // need not have reached the server, as f in syncPending shows.
    for (const auto &r : {older, newer, ride("b", week + 1), ride("c2", week), ride("d", 60, store::RideState::aborted),
                          ride("e", 60, store::RideState::running), noSummary, ride("", 60),
                          ride("f", 60, store::RideState::syncPending)})
        await(app.rides()->upsert(r));
    const auto done = await(app.localDoneRides(7));
    std::set<std::string> keys;
    for (const auto &[id, r] : done)
        keys.insert(id);
    EXPECT_EQ(keys, (std::set<std::string>{"a", "c2", "f"}));
    // Two rides share the planned id a, but the map holds one ride for each id, so the one that
    // started 60 s ago replaces the one from an hour ago.
    EXPECT_EQ(done.at("a").id, newer.id) << "the later start";
}

} // namespace
} // namespace taldo::app::test
