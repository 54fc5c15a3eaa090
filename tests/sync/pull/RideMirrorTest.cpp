/*
 * Checks how RideMirror brings the server's rides into the local ride table. A pass reads the
 * list, skips entries it need not handle, asks for a ride's detail, downloads its FIT file if
 * there is one and retention allows, and then adds a row or completes a known one. The first tests
 * cover the pure steps, parseStart and record; the others run whole passes and judge them by the
 * returned Pass, the rows and files left behind, and the number of requests. Running a second pass
 * in the same test shows what is skipped, retried or completed later.
 */
#include "support/TestPaths.h"
#include "PullFixture.h"

#include "api/models/ActivityDetail.h"
#include "api/models/TrainerRideDetailOut.h"
#include "core/fit/FitActivityEncoder.h"
#include "core/fit/FitSessionReader.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"
#include "store/Paths.h"
#include "support/FileModes.h"
#include "sync/RideMirror.h"

#include <QFile>

namespace taldo::sync::testing {
namespace {

using core::Instant;
using store::RideRecord;
using store::RideState;

// Reads a sample file whole. A file that cannot be opened fails the test but still returns, with
// no bytes.
std::vector<std::uint8_t> fixture(const char *name)
{
    QFile file(taldo::test::qFixturePath("fit/" + std::string(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// A FIT activity of `seconds` seconds covering 10 m each.
std::vector<std::uint8_t> activityFit(std::int64_t seconds)
{
    core::FitActivity a{};
    a.start = 1703900000000;
    for (std::int64_t i = 0; i < seconds; ++i) {
        core::FitSample s{};
        s.t = a.start + i * 1000;
        s.power_w = 200;
        // Distance starts at 0, so the last of 30 samples stands at 290 m, not 300. The tests
        // compare with what FitSessionReader finds in the same bytes, not with a fixed number.
        s.distance_m = 10.0 * static_cast<double>(i);
        a.samples.push_back(s);
    }
    a.productName = "TALDO";
    return core::FitActivityEncoder::encode(a);
}

// The result pairs the UTC instant with the offset in minutes: 08:15 at +01:00 and 02:15 at -05:00
// are both 07:15 UTC, with 60 and -300. An offset is required, with hours and minutes and within
// range. A lowercase z is accepted, a lowercase t or a space before the time is not.
TEST(RideMirrorStart, ReadsInternetDateTimesAndTheirTrailingOffset)
{
    const std::int64_t ms = 1710054900000; // 2024-03-10 07:15:00 UTC
    using S = RideMirror::Start;
    const std::vector<std::pair<std::string, std::optional<S>>> rows{
        {"2024-03-10T08:15:00+0100", S{ms, 60}},
        {"2024-03-10T08:15:00+01:00", S{ms, 60}},
        {"2024-03-10T07:15:00Z", S{ms, 0}},
        {"2024-03-10T07:15:00z", S{ms, 0}},
        {"2024-03-10T02:15:00-05:00", S{ms, -300}},
        {"2024-03-10T08:15:00.250+01:00", S{ms + 250, 60}},
        {"2024-03-10T07:15:00", std::nullopt},
        {"2024-03-10", std::nullopt},
        {"2024-03-10T08:15:00+01", std::nullopt},
        {"2024-03-10T08:15:00+2400", std::nullopt},
        {"2024-03-10t07:15:00Z", std::nullopt},
        {"2024-03-10 07:15:00Z", std::nullopt},
        {"", std::nullopt}};
    for (const auto &[text, start] : rows)
        EXPECT_EQ(RideMirror::parseStart(text), start) << text;
}

TEST(RideMirrorRecord, BuildsASyncedRideFromTheServerEntry)
{
    api::TrainerRideOut entry;
    entry.id = "srv-7";
    entry.kind = "free";
    entry.on = "2024-03-10";
    // With no elapsed time given, the summary takes this duration and rounds it: 3599.5 becomes
    // 3600.
    entry.duration_s = 3599.5;
    entry.avg_power_w = 201;
    entry.planned_id = "pl-1";
    api::TrainerRideDetailOut detail;
    detail.laps = {api::TrainerRideLapOut{}, api::TrainerRideLapOut{}, api::TrainerRideLapOut{}};
    // The laps come out of order and one is empty. The record sorts them by idx, drops the one
    // lasting 0 s and turns offsets into absolute times: 0 to 600 s, then 600 to 900 s after the
    // start.
    detail.laps[0].idx = 2, detail.laps[0].start_s = 600, detail.laps[0].duration_s = 300;
    detail.laps[1].idx = 1, detail.laps[1].start_s = 0, detail.laps[1].duration_s = 600;
    detail.laps[2].idx = 3, detail.laps[2].start_s = 900, detail.laps[2].duration_s = 0;
    const std::int64_t s = 1710054900000;
    // Three different instants, so that an exchange of the upload, discard and update times would
    // show.
    const RideRecord r = RideMirror::record(entry, detail, {s, 60}, "ath-1", Instant{1}, Instant{2}, Instant{3});
    EXPECT_FALSE(r.id.isNil());
    EXPECT_EQ(r.activityId, "srv-7");
    EXPECT_EQ(r.state, RideState::synced);
    // An entry of kind free without a name gets this title; further down a given name replaces it.
    EXPECT_EQ(r.program.title, "Libre");
    EXPECT_EQ(r.program.planned_id, "pl-1");
    EXPECT_EQ(r.program.hr_zones_model, "manual");
    EXPECT_EQ(r.startedAtMs, s);
    EXPECT_EQ(r.utcOffsetMin, 60);
    EXPECT_EQ(r.summary->elapsed_s, 3600);
    EXPECT_EQ(r.summary->avgPowerW, 201);
    EXPECT_EQ(r.laps, (std::vector<core::FitLap>{{s, s + 600000, std::nullopt, core::LapTrigger::manual},
                                                 {s + 600000, s + 900000, std::nullopt, core::LapTrigger::manual}}));
    EXPECT_EQ(std::tuple(r.uploadedAt, r.discardAfter, r.updatedAt),
              std::tuple(std::optional(Instant{1}), std::optional(Instant{2}), Instant{3}));

    // A server id that is a UUID becomes the ride's own id. One like srv-7 cannot, and the ride
    // gets some other id that is not nil.
    entry.id = "7A9A1B2C-0000-4000-8000-00000000000A";
    entry.name = "Sweet spot";
    const RideRecord named = RideMirror::record(entry, detail, {s, 0}, "ath-1", Instant{1}, Instant{2}, Instant{3});
    EXPECT_EQ(named.id.toString(), entry.id);
    EXPECT_EQ(named.program.title, "Sweet spot");
}

// The server's rides: list entries, their details, their FIT files (by a
// path under the auth service's base) and their activities' distances.
class RideMirrorTest : public PullFixture {
protected:
    RideMirror mirror{client, rides, ridesDirectory, "ath-1", settings, clock, nullptr};
    std::vector<api::TrainerRideOut> entries;

    RideMirrorTest()
    {
        // The handler reads `entries` at request time, so rides served, changed or erased after
        // construction appear in the next list.
        server.route("GET", api("v1/trainer/rides"), [this](const auto &) { return ok(api::TrainerRidesOut{entries}); });
    }

    // A ride `daysAgo` before the clock's date, served with `fit` when given.
    api::TrainerRideOut &serve(const std::string &id, double daysAgo, std::optional<std::vector<std::uint8_t>> fit,
                               std::optional<double> activityDistance = std::nullopt)
    {
        // Adds the list entry and sets up the routes that belong to it. The returned reference
        // lets a test adjust the entry, but holds only until the next call, because push_back may
        // move the elements.
        api::TrainerRideOut entry;
        entry.id = id;
        entry.kind = "free";
        entry.on = "2023-12-01";
        // The mirrored start comes from here, so `daysAgo` decides how the ride stands to the
        // retention period.
        entry.start_time = (clock.wall() - daysAgo * 86400).iso8601();
        entry.elapsed_s = 3600;
        entries.push_back(entry);
        api::TrainerRideDetailOut detail;
        if (fit) {
            // The URL is relative and has a query, while the route is registered for the path
            // alone.
            detail.fit_url = "storage/rides/" + id + ".fit?token=secret";
            server.route("GET", "/sb/storage/rides/" + QByteArray::fromStdString(id) + ".fit",
                         Reply::bytes(200, QByteArray(reinterpret_cast<const char *>(fit->data()),
                                                      static_cast<qsizetype>(fit->size()))));
        }
        server.route("GET", api("v1/trainer/rides/" + id), ok(detail));
        api::ActivityDetail activity;
        activity.distance_m = activityDistance;
        server.route("GET", api("v1/activities/" + id), ok(activity));
        return entries.back();
    }

    RideMirror::Pass run() { return await(mirror.run()); }

    std::optional<RideRecord> byActivity(const std::string &id)
    {
        for (auto &r : await(rides.list(1000)))
            if (r.activityId == id)
                return r;
        return std::nullopt;
    }

    // Stores a synced ride as the app would already have it, without a file. `n` goes into the
    // last byte of the id and must differ between the rides of a test, or one would replace
    // another.
    RideRecord local(std::uint8_t n, std::optional<std::string> activityId, double startDaysAgo)
    {
        RideRecord r;
        r.id.bytes[15] = n;
        r.id.bytes[6] = 0x40;
        r.athleteId = "ath-1";
        r.state = RideState::synced;
        r.activityId = std::move(activityId);
        r.startedAtMs = (clock.wall() - startDaysAgo * 86400).unixMilliseconds();
        // A day ahead, so the ride still counts as retained and may be given its file.
        r.discardAfter = clock.wall() + 86400.0;
        r.updatedAt = clock.wall() - 100.0;
        r.summary = store::RideSummary{};
        await(rides.upsert(r));
        return r;
    }
};

TEST_F(RideMirrorTest, AFailedListEndsThePassWithOneLine)
{
    // The body is not JSON, so the line falls back on the standard phrase for 503.
    server.route("GET", api("v1/trainer/rides"), Reply::json(503, "<html>busy</html>"));
    EXPECT_EQ(run(), (RideMirror::Pass{0, {"rides: Problem(503 Service Unavailable)"}}));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(RideMirrorTest, DownloadsAtMost25FilesAPassAndStoresThemAsServed)
{
    const taldo::test::Umask usual;
    const auto fit = activityFit(30);
    for (int i = 0; i < 30; ++i)
        serve("srv-" + std::to_string(i), 1 + i * 0.1, fit);
    EXPECT_EQ(run(), (RideMirror::Pass{25, {}}));
    // The limit also saves the detail request: the 26th ride is not asked for at all in this pass.
    EXPECT_EQ(count("GET", "v1/trainer/rides/srv-25"), 0u);
    const auto first = byActivity("srv-0");
    ASSERT_TRUE(first && first->fitPath);
    EXPECT_EQ(*first->fitPath, store::Paths::fit(first->id, ridesDirectory).string());
    QFile written(QString::fromStdString(*first->fitPath));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), fit);
    EXPECT_EQ(taldo::test::modeOf(*first->fitPath), 0600u);
    EXPECT_EQ(first->summary->distanceM, core::FitSessionReader::totalDistance_m(fit));
    // Retention runs from the start of the ride, not from the download: a ride that began one day
    // ago is kept 29 more days under the default of 30.
    EXPECT_EQ(first->discardAfter, clock.wall() - 86400.0 + 30 * 86400.0);
    EXPECT_EQ(first->updatedAt, clock.wall());
    EXPECT_EQ(count("GET", "v1/activities/srv-0"), 0u); // the file gave the distance

    // The next pass finds the 25 by their activity id and brings the other 5.
    EXPECT_EQ(run(), (RideMirror::Pass{5, {}}));
    EXPECT_EQ(count("GET", "v1/trainer/rides/srv-0"), 1u);
    EXPECT_EQ(await(rides.list(1000)).size(), 30u);
}

// Duplicates use up places among the 300. The first 300 entries are duplicates, so the 20 valid
// ones behind them are not reached, and the list is the only request.
TEST_F(RideMirrorTest, OnlyTheFirst300EntriesAreLookedAtAndDuplicatesNever)
{
    for (int i = 0; i < 320; ++i)
        serve("srv-" + std::to_string(i), 1, std::nullopt, 1000).duplicate_of = i < 300 ? std::optional<std::string>("x") : std::nullopt;
    EXPECT_EQ(run(), (RideMirror::Pass{0, {}}));
    EXPECT_EQ(server.requests().size(), 1u);

    entries.erase(entries.begin());
    EXPECT_EQ(run(), (RideMirror::Pass{1, {}})); // entry 301 moved up
    EXPECT_EQ(byActivity("srv-300")->summary->distanceM, 1000);
}

TEST_F(RideMirrorTest, ARefusedDownloadIsNotedAndTriedAgainNextPass)
{
    std::vector<std::uint8_t> damaged = fixture("workout-full.fit");
    // A FIT file ends with its checksum, so flipping the last byte makes the file invalid while
    // the rest stays intact.
    damaged.back() ^= 0xFF;
    serve("srv-bad", 2, damaged);
    serve("srv-nofit", 2.5, std::nullopt, 1234.5);
    EXPECT_EQ(run(), (RideMirror::Pass{1, {"ride srv-bad: Problem(422 Archivo FIT inválido)"}}));
    // No row is left for the refused file, which is why the next pass takes the ride as new. The
    // ride without a file is stored at once, with the distance of its activity.
    EXPECT_EQ(byActivity("srv-bad"), std::nullopt);
    const auto noFit = byActivity("srv-nofit");
    ASSERT_TRUE(noFit);
    EXPECT_EQ(noFit->fitPath, std::nullopt);
    EXPECT_EQ(noFit->summary->distanceM, 1234.5);

    const auto good = fixture("workout-full.fit");
    server.route("GET", "/sb/storage/rides/srv-bad.fit",
                 Reply::bytes(200, QByteArray(reinterpret_cast<const char *>(good.data()), qsizetype(good.size()))));
    EXPECT_EQ(run(), (RideMirror::Pass{1, {}}));
    EXPECT_TRUE(byActivity("srv-bad")->fitPath);
    // One request over both passes: the distance is looked up once the file has been accepted, not
    // in the pass that refused it.
    EXPECT_EQ(count("GET", "v1/activities/srv-bad"), 1u); // a workout file records no distance
}

TEST_F(RideMirrorTest, RidesOutsideTheRetentionAreStoredWithoutTheirFile)
{
    // Exactly on the limit: the start plus 30 days is the present moment, and that already counts
    // as outside.
    serve("srv-old", 30, fixture("workout-full.fit"));
    EXPECT_EQ(run(), (RideMirror::Pass{1, {}}));
    const auto old = byActivity("srv-old");
    EXPECT_EQ(old->fitPath, std::nullopt);
    EXPECT_EQ(old->discardAfter, clock.wall());
    EXPECT_EQ(server.count("GET", "/sb/storage/rides/srv-old.fit"), 0u);
    EXPECT_EQ(run(), (RideMirror::Pass{0, {}})); // never completed later
    // A known ride past its retention costs no further detail request either.
    EXPECT_EQ(count("GET", "v1/trainer/rides/srv-old"), 1u);

    // With zero days even a ride begun about 14 minutes ago (0.01 day) is outside at once.
    await(settings.set("retention.days", std::int64_t(0)));
    serve("srv-new", 0.01, fixture("workout-full.fit"));
    EXPECT_EQ(run(), (RideMirror::Pass{1, {}}));
    EXPECT_EQ(byActivity("srv-new")->fitPath, std::nullopt);
}

// Known rides lacking a file are looked up again, and the limit counts detail requests, not
// downloads. None of these 40 details offers a file, yet the pass stops after 25.
TEST_F(RideMirrorTest, KnownRidesGetTheirFileWithin25DetailRequests)
{
    for (std::uint8_t i = 0; i < 40; ++i) {
        local(i, "srv-" + std::to_string(i), 1);
        serve("srv-" + std::to_string(i), 1, std::nullopt);
    }
    EXPECT_EQ(run(), (RideMirror::Pass{0, {}}));
    EXPECT_EQ(server.requests().size(), 26u); // the list and 25 details

    sql("DELETE FROM ride");
    entries.clear();
    // Two local rows share one activity id. The file goes to the one that started later; the other
    // stays without.
    const RideRecord older = local(50, "srv-twice", 3);
    const RideRecord newer = local(51, "srv-twice", 2);
    local(52, "srv-has-file", 2);
    // A path in the row is enough to leave the ride alone, so it adds nothing to the request count
    // below.
    sql("UPDATE ride SET fitPath = '/somewhere.fit' WHERE activityId = 'srv-has-file'");
    const auto fit = activityFit(20);
    serve("srv-twice", 2, fit);
    serve("srv-has-file", 2, fit);
    const auto before = server.requests().size();
    EXPECT_EQ(run(), (RideMirror::Pass{1, {}}));
    EXPECT_EQ(server.requests().size(), before + 3); // list, detail and file of srv-twice only
    const auto completed = await(rides.get(newer.id));
    EXPECT_EQ(completed->fitPath, store::Paths::fit(newer.id, ridesDirectory).string());
    EXPECT_EQ(completed->summary->distanceM, core::FitSessionReader::totalDistance_m(fit));
    EXPECT_EQ(await(rides.get(older.id))->fitPath, std::nullopt);
}

// A server ride is taken for a local one that has no activity id yet if the ids are equal, or if
// the starts lie at most 2000 ms apart. An aborted ride does not count as a match, and an entry
// with an unreadable start is passed over.
TEST_F(RideMirrorTest, LocalRidesNotYetLinkedAreNotMirroredTwice)
{
    RideRecord same = local(1, std::nullopt, 5);
    sql("UPDATE ride SET state = 'syncPending'");
    // The ids differ in case and the starts by 15 days, so only a comparison of ids that ignores
    // case can match them.
    serve(core::text::lowercased(same.id.toString()), 20, std::nullopt);
    const RideRecord unlinked = local(2, std::nullopt, 3);
    const RideRecord aborted = local(3, std::nullopt, 4);
    sql("UPDATE ride SET state = 'aborted' WHERE startedAtMs = " + std::to_string(*aborted.startedAtMs));
    // One millisecond decides between 2000 and 2001, so these texts need fractions of a second.
    const auto at = [](std::int64_t ms) { return Instant::fromUnixMilliseconds(ms).iso8601(true); };
    serve("srv-2000", 0, std::nullopt).start_time = at(*unlinked.startedAtMs - 2000);
    serve("srv-2001", 0, std::nullopt).start_time = at(*unlinked.startedAtMs + 2001);
    serve("srv-aborted", 0, std::nullopt).start_time = at(*aborted.startedAtMs);
    serve("srv-unreadable", 0, std::nullopt).start_time = "2024-03-10";
    EXPECT_EQ(run(), (RideMirror::Pass{2, {}}));
    EXPECT_TRUE(byActivity("srv-2001"));
    EXPECT_TRUE(byActivity("srv-aborted"));
    EXPECT_FALSE(byActivity("srv-2000"));
    EXPECT_EQ(count("GET", "v1/trainer/rides/srv-unreadable"), 0u);
    // Recognising the ride does not link it: the row is left without an activity id.
    EXPECT_EQ(await(rides.get(same.id))->activityId, std::nullopt);
}

// The table changes between the mirror's first look and its writes. A known ride must keep what
// others wrote and gain just its path and distance, a deleted one must not come back, and a row
// that has meanwhile taken a new ride's id must not be overwritten.
TEST_F(RideMirrorTest, ChangesOnlyItsFieldsOnTheRowAsItIsThen)
{
    const RideRecord known = local(1, "srv-known", 1);
    const RideRecord gone = local(2, "srv-gone", 1);
    const auto fit = activityFit(10);
    serve("srv-known", 1, fit);
    serve("srv-gone", 1, fit);
    serve("srv-new", 2, fit);
    const core::Uuid taken = *core::Uuid::parse("0A9A1B2C-0000-4000-8000-00000000000B");
    serve(taken.toString(), 1, fit);
    // Other writers act while the files download.
    server.route("GET", "/sb/storage/rides/srv-known.fit", [&](const auto &) {
        sql("UPDATE ride SET summary = '{\"elapsed_s\":99,\"stepAverages\":[],\"timeInZones_s\":[]}', state = 'synced' "
            "WHERE activityId = 'srv-known'");
        sql("DELETE FROM ride WHERE activityId = 'srv-gone'");
        RideRecord other = known;
        other.id = taken;
        // Without the activity id and with another start, the id is all this row has in common
        // with the incoming ride.
        other.activityId.reset();
        other.athleteId = "kept";
        other.startedAtMs = 0;
        db.writer()->write([&](SQLite::Database &c) { store::sql::insertRow(c, other); });
        return Reply::bytes(200, QByteArray(reinterpret_cast<const char *>(fit.data()), qsizetype(fit.size())));
    });
    const auto pass = run();
    EXPECT_EQ(pass, (RideMirror::Pass{2, {}})); // srv-known and srv-new
    const auto after = await(rides.get(known.id));
    EXPECT_EQ(after->summary->elapsed_s, 99);
    EXPECT_EQ(after->summary->distanceM, core::FitSessionReader::totalDistance_m(fit));
    EXPECT_TRUE(after->fitPath);
    EXPECT_EQ(await(rides.get(gone.id)), std::nullopt);
    EXPECT_EQ(await(rides.get(taken))->athleteId, "kept");
}

TEST_F(RideMirrorTest, AFailedStoreKeepsTheFileAndTheRideComesNextPass)
{
    serve("srv-1", 1, activityFit(10));
    // Refuses the insert at the table, after the file has been downloaded.
    sql("CREATE TRIGGER refuse_ride BEFORE INSERT ON ride BEGIN SELECT RAISE(ABORT, 'ride refused'); END");
    const auto pass = run();
    EXPECT_EQ(pass.rides, 0);
    ASSERT_EQ(pass.errors.size(), 1u);
    EXPECT_EQ(pass.errors[0].substr(0, 12), "ride srv-1: ");
    // The file is already in the directory when the insert fails and is not removed. With no row
    // the ride is still unknown, so the next pass starts it afresh.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ridesDirectory), {}), 1);
    sql("DROP TRIGGER refuse_ride");
    EXPECT_EQ(run(), (RideMirror::Pass{1, {}}));
}

TEST_F(RideMirrorTest, AStopEndsThePassWithWhatItHas)
{
    for (int i = 0; i < 15; ++i)
        serve("srv-" + std::to_string(i), 1, std::nullopt, 100);
    std::stop_source stop;
    // The stop is requested from inside the eleventh detail request, which is then held open. The
    // ten rides before it are stored and counted, and the aborted request leaves no error line.
    server.route("GET", api("v1/trainer/rides/srv-10"), [&](const auto &) {
        stop.request_stop();
        return Reply::held();
    });
    EXPECT_EQ(await(mirror.run(stop.get_token())), (RideMirror::Pass{10, {}}));
    EXPECT_EQ(count("GET", "v1/trainer/rides/srv-11"), 0u);
    server.closeHeld();
}

} // namespace
} // namespace taldo::sync::testing
