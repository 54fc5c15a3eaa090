/*
 * Checks what the app gathers before a ride: the metabolic profile, today's sessions and the
 * program of a free ride. Most tests put answers straight into the app's cache and compare what
 * the app makes of them. The profile tests also let the app ask the server, with delays run on the
 * test's clock, to see when it gives up, what it stores and what it logs. Tests that count
 * metabolic requests after signing in must first let the opening pull end, since it reads the same
 * resource.
 */
#include "AppFixture.h"
#include "app/plan/PlanFixtures.h"

#include "api/models/MetabolicOut.h"
#include "api/models/ProfileOut.h"
#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "core/program/LiveRules.h"
#include "sync/PullWorker.h"

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// The two reasons are not interchangeable: this one means that no answer could be had, the next
// one that an answer came but held no profile the ride can use.
constexpr std::string_view notDownloaded = "faltante: perfil QV-7 no descargado";
constexpr std::string_view noProfile = "faltante: sin perfil QV-7 en TALDO";

// Only the mass differs between calls, so the mass in a result tells which profile was picked.
api::MetabolicProfileOut profile(double massKg)
{
    api::MetabolicProfileOut p;
    p.mass_kg = massKg;
    p.vo2max = 61;
    p.vlamax = 0.45;
    p.epcr_j = 20'000;
    p.oxygen_slope = 10.5;
    p.oxygen_intercept = 300;
    return p;
}

template <class T>
QByteArray encoded(const T &value)
{
    return QByteArray::fromStdString(core::json::encodeText(value));
}

TEST(ProfileFrom, CurrentElseProvisional)
{
    // The masses of the profiles in the answer, and the mass expected back. No expected mass means
    // that the result must carry a reason instead of a profile.
    struct Case {
        std::optional<double> current, provisional, recalculated;
        std::optional<double> mass;
    };
    // Current wins over provisional (70, not 65), and provisional is taken when there is no
    // current one (65, not 80). A recalculated profile alone counts as none.
    for (const Case &c : {Case{70, 65, std::nullopt, 70}, Case{std::nullopt, 65, 80, 65},
                          Case{std::nullopt, std::nullopt, 80, std::nullopt}}) {
        api::MetabolicOut answer;
        if (c.current)
            answer.current = profile(*c.current);
        if (c.provisional)
            answer.provisional = profile(*c.provisional);
        if (c.recalculated)
            answer.recalculated = profile(*c.recalculated);
        const AppModel::Metabolic got = AppModel::profileFrom(answer);
        if (!c.mass) {
            EXPECT_EQ(got, (AppModel::Metabolic{std::nullopt, std::string(noProfile)}));
            continue;
        }
        ASSERT_TRUE(got.profile);
        EXPECT_FALSE(got.missingReason);
        EXPECT_EQ(got.profile->mass_kg, *c.mass);
        EXPECT_EQ(got.profile->vo2max, 61);
        EXPECT_EQ(got.profile->vlamax, 0.45);
        EXPECT_EQ(got.profile->epcr_j, 20'000);
        // The answer's slope and intercept replace two of the default constants and the others
        // stay as they are. The two literal checks below pin defaults, so a changed default cannot
        // pass by changing on both sides.
        core::QV7Constants expected;
        expected.oxygen_slope = 10.5;
        expected.oxygen_intercept = 300;
        EXPECT_EQ(got.profile->constants, expected);
        EXPECT_EQ(got.profile->constants.ks2, 1.3310000000000004);
        EXPECT_EQ(got.profile->constants.tau_fuel, 45.0);
    }
}

class RideInputs : public AppFixture {
protected:
    template <class T>
    static void put(AppModel &app, std::string key, const T &value)
    {
        // Waits for the write to end, so the next read in the test finds the value.
        runtime::syncWait(app.cache()->put(std::move(key), value));
    }
    std::size_t metabolicRequests() const { return server.count("GET", "/api/v1/metabolic"); }

    // Signed in, with the first pull over (the platform has no metabolic
    // state then, so the cache holds none).
    AppModel &signedInAfterFirstPull()
    {
        signedInBefore();
        server.route("GET", "/api/v1/me", Reply::json(200, R"({"athlete_id":"u-1","role":"athlete"})"));
        server.route("GET", "/api/v1/profile", Reply::json(200, encoded(api::ProfileOut{})));
        server.route("GET", "/api/v1/profile/zones", Reply::json(200, encoded(api::ProfileZonesOut{})));
        server.route("GET", "/api/v1/thresholds", Reply::json(200, encoded(api::ThresholdsOut{})));
        AppModel &app = started();
        // A pull still running could meet the metabolic route that a test sets next, and would
        // then fill the cache or disturb the request count.
        taldo::test::pumpUntil([&] { return log.contains("pull done: "); });
        EXPECT_TRUE(runtime::syncWait(app.cache()->get<api::MetabolicOut>("metabolic")) == std::nullopt);
        return app;
    }

    taldo::test::LogCapture log;
};

TEST_F(RideInputs, CachedAnswerIsTakenWithoutARequest)
{
    AppModel &app = started();
    // An empty answer in the cache is still an answer: the reason is the missing profile, not a
    // missing download.
    put(app, "metabolic", api::MetabolicOut{});
    EXPECT_EQ(runtime::syncWait(app.metabolicProfile()), (AppModel::Metabolic{std::nullopt, std::string(noProfile)}));
    api::MetabolicOut provisional;
    provisional.provisional = profile(66);
    put(app, "metabolic", provisional);
    EXPECT_EQ(runtime::syncWait(app.metabolicProfile()).profile->mass_kg, 66);
    EXPECT_EQ(metabolicRequests(), 0u);
}

TEST_F(RideInputs, GuestWithNothingCachedAsksNothing)
{
    AppModel &app = started();
    EXPECT_EQ(runtime::syncWait(app.metabolicProfile()),
              (AppModel::Metabolic{std::nullopt, std::string(notDownloaded)}));
    EXPECT_EQ(metabolicRequests(), 0u);
    EXPECT_TRUE(log.contains("metabolic profile unavailable: not cached and not signed in"));
}

// A server slower than 5 s: the start goes on without a profile at 5 s, and
// the late answer is not cached.
TEST_F(RideInputs, LateAnswerGivesNoProfile)
{
    AppModel &app = signedInAfterFirstPull();
    api::MetabolicOut answer;
    answer.current = profile(70);
    server.route("GET", "/api/v1/metabolic", Reply::json(200, encoded(answer)).after(6s));
    // The first pull has already asked for this resource, so the test counts from here and not
    // from zero.
    const std::size_t before = metabolicRequests();
    auto asking = app.metabolicProfile();
    // The clock stands still until the server has the request, so the steps below are measured
    // from a request already under way.
    taldo::test::pumpUntil([&] { return metabolicRequests() == before + 1; });
    clock->advance(4900ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(asking.isReady());
    // Completes the 5 s. The check at 4.9 s and this one together pin the limit from both sides.
    clock->advance(100ms);
    EXPECT_EQ(runtime::syncWait(std::move(asking)), (AppModel::Metabolic{std::nullopt, std::string(notDownloaded)}));
    EXPECT_TRUE(log.contains("metabolic profile unavailable: no answer within the start timeout"));
    // Now 7 s in all, past the 6 s at which the answer is due. Handling events gives it the chance
    // to arrive and be stored, which the last check rules out.
    clock->advance(2s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(runtime::syncWait(app.cache()->get<api::MetabolicOut>("metabolic")) == std::nullopt);
}

// A refused request: the server's own words (which may echo what it was
// sent) stay out of the log, a cut answer is described by place and reason.
TEST_F(RideInputs, AFailedAnswerIsLoggedWithoutItsBody)
{
    AppModel &app = signedInAfterFirstPull();
    server.route("GET", "/api/v1/metabolic",
                 Reply::json(403, R"({"title":"Denied","detail":"token Zq81SECRET refused"})"));
    EXPECT_EQ(runtime::syncWait(app.metabolicProfile()).missingReason, std::string(notDownloaded));
    EXPECT_TRUE(log.contains("metabolic profile unavailable: status 403 Forbidden"));
    // The body breaks off inside a string, so it fails as JSON despite its status 200. It repeats
    // the marker of the 403 answer, so one search of the log covers both bodies.
    server.route("GET", "/api/v1/metabolic", Reply::json(200, R"({"current":{"mass_kg":"Zq81SECRET)"));
    EXPECT_EQ(runtime::syncWait(app.metabolicProfile()).missingReason, std::string(notDownloaded));
    EXPECT_TRUE(log.contains("metabolic profile unavailable: Problem(200 Invalid response: invalid JSON"));
    EXPECT_FALSE(log.contains("Zq81"));
    EXPECT_FALSE(log.contains("Denied"));
}

TEST_F(RideInputs, AnswerWithinTheWaitIsCached)
{
    AppModel &app = signedInAfterFirstPull();
    api::MetabolicOut answer;
    answer.current = profile(70);
    server.route("GET", "/api/v1/metabolic", Reply::json(200, encoded(answer)).after(1s));
    const std::size_t before = metabolicRequests();
    auto asking = app.metabolicProfile();
    taldo::test::pumpUntil([&] { return metabolicRequests() == before + 1; });
    // The answer arrives after 1 s of the 5 s allowed, so it is both returned and stored. The
    // cache keeps the server's whole answer, not the profile made from it.
    clock->advance(1s);
    EXPECT_EQ(runtime::syncWait(std::move(asking)), AppModel::profileFrom(answer));
    const auto stored = runtime::syncWait(app.cache()->get<api::MetabolicOut>("metabolic"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value, answer);
    // The abandoned timer has no effect later.
    clock->advance(10s);
    EXPECT_FALSE(log.contains("no answer within the start timeout"));
}

// Without a value the entry exists but has nothing in force, which is not the same as having no
// entry at all.
api::ThresholdEntry threshold(std::string metric, std::string discipline, std::optional<double> value)
{
    api::ThresholdEntry entry;
    entry.metric = std::move(metric);
    entry.discipline = std::move(discipline);
    if (value)
        entry.in_force = api::ThresholdValue{std::nullopt, "2024-01-01", "manual", "lab", "W", *value};
    return entry;
}

api::TrainerSessionOut offered(std::string id, std::string date, bool structured, std::optional<std::string> name)
{
    api::TrainerSessionOut s;
    s.id = std::move(id);
    s.date = std::move(date);
    s.structured = structured;
    s.name = std::move(name);
    s.duration_s = 3600;
    return s;
}

core::TrainerProgram programTitled(std::string title)
{
    core::TrainerProgram program;
    program.kind = "structured";
    program.title = std::move(title);
    return program;
}

// Today's sessions are judged by the athlete's local day: at 00:30 in Madrid
// the server's UTC day is still yesterday.
TEST_F(RideInputs, TodaysSessions)
{
    LocalZone zone("Europe/Madrid");
    clock->setWall(core::Instant::fromUnixSeconds(1710027000.0)); // 2024-03-09 23:30Z, 00:30 on the 10th in Madrid
    AppModel &app = started();
    EXPECT_TRUE(runtime::syncWait(app.todaySessions()).empty()) << "nothing cached";

    api::TrainerSessionsOut sessions;
    // The server's own day disagrees with the athlete's on purpose. If it were used, "c" would be
    // listed and the sessions of the 10th would not.
    sessions.today = "2024-03-09";
    sessions.items = {offered("a", "2024-03-10", true, "Umbral"), offered("b", "2024-03-10", false, "Rodaje"),
                      offered("c", "2024-03-09", true, "Ayer"), offered("d", "2024-03-10", true, std::nullopt),
                      offered("e", "2024-03-10", true, std::nullopt), offered("f", "2024-03-10", true, "Hecha")};
    // This is "f": dated today and structured, it is left out only because it is done. "b" falls
    // out as unstructured and "c" by its date.
    sessions.items[5].done = api::TrainerDoneOut{};
    put(app, "trainer.sessions", sessions);
    put(app, "thresholds", api::ThresholdsOut{"", {threshold("ftp", "bike", 250)}});
    // The key of a stored program includes the FTP it was made for. "d" is stored for 250 W, the
    // cached threshold, and "e" for no FTP, so only one of them can be found at a time.
    put(app, sync::PullWorker::programKey("d", 250.0), programTitled("Del programa"));
    put(app, sync::PullWorker::programKey("e", std::nullopt), programTitled("Sin FTP"));

    const auto today = runtime::syncWait(app.todaySessions());
    ASSERT_EQ(today.size(), 3u);
    // The title is the session's own name, else that of its stored program, else "Sesión". "a"
    // shows that a session without a stored program is still offered.
    EXPECT_EQ(today[0], (TodaySession{"a", "Umbral", 3600.0, std::nullopt}));
    EXPECT_EQ(today[1], (TodaySession{"d", "Del programa", 3600.0, programTitled("Del programa")}));
    EXPECT_EQ(today[2], (TodaySession{"e", "Sesión", 3600.0, std::nullopt})) << "cached for no FTP, looked up for 250";

    // Without an FTP the key names none.
    put(app, "thresholds", api::ThresholdsOut{});
    // The same two programs now change places: "e" is found, while "d" loses its program and with
    // it the title.
    const auto withoutFtp = runtime::syncWait(app.todaySessions());
    ASSERT_EQ(withoutFtp.size(), 3u);
    EXPECT_EQ(withoutFtp[1].title, "Sesión");
    EXPECT_EQ(withoutFtp[2].program, programTitled("Sin FTP"));
}

TEST_F(RideInputs, FreeRideWithAnEmptyCache)
{
    clock->setWall(core::Instant::fromUnixSeconds(1710072000.0)); // 2024-03-10 12:00Z
    AppModel &app = started();
    // With nothing cached the ride still gets a whole program: no steps, thresholds or zones, but
    // today's date, "manual" zone models and the default live rules.
    const core::TrainerProgram program = runtime::syncWait(app.freeRideProgram());
    EXPECT_EQ(program.kind, "free");
    EXPECT_EQ(program.title, "Libre");
    EXPECT_EQ(program.on, AppModel::isoDay(clock->wall()));
    EXPECT_TRUE(program.steps.empty());
    EXPECT_TRUE(program.thresholds.empty());
    EXPECT_FALSE(program.ftp_used_w);
    EXPECT_FALSE(program.total_s);
    EXPECT_TRUE(program.power_zones.empty());
    EXPECT_TRUE(program.hr_zones.empty());
    EXPECT_EQ(program.power_zones_model, "manual");
    EXPECT_EQ(program.hr_zones_model, "manual");
    EXPECT_EQ(program.rules, core::LiveRules::defaults().dictionary());
}

api::ProfileZoneTableOut table(std::string kind, std::string discipline, std::vector<api::ProfileZoneOut> zones)
{
    api::ProfileZoneTableOut t;
    t.kind = std::move(kind);
    t.discipline = std::move(discipline);
    t.zones = std::move(zones);
    return t;
}

// A missing `lo` or `hi` leaves the zone open at that end.
api::ProfileZoneOut zone(std::string name, std::optional<double> lo, std::optional<double> hi)
{
    api::ProfileZoneOut z;
    z.name = std::move(name);
    z.lo = lo;
    z.hi = hi;
    return z;
}

TEST_F(RideInputs, FreeRideCarriesThresholdsAndZones)
{
    AppModel &app = started();
    api::ThresholdsOut thresholds;
    // The bike FTP has no value in force: it hides the run one.
    thresholds.items = {threshold("lthr", "run", 160), threshold("ftp", "bike", std::nullopt),
                        threshold("ftp", "run", 300), threshold("cp", "run", 240), threshold("cp", "bike", 260),
                        threshold("hr_max", "bike", 190), threshold("vo2", "bike", 60)};
    put(app, "thresholds", thresholds);
    api::ProfileZonesOut zones;
    // Power has only a run table, which is used for want of a bike one. Heart rate has both, and
    // the bike table must win although it comes second.
    zones.zones = {table("power", "run", {zone("Z1", std::nullopt, 150.0), zone("Z2", 150.0, std::nullopt)}),
                   table("hr", "run", {zone("R", 100.0, 120.0)}), table("hr", "bike", {zone("B", 110.0, 130.0)})};
    put(app, "zones", zones);

    const core::TrainerProgram program = runtime::syncWait(app.freeRideProgram());
    std::vector<std::pair<std::string, double>> got;
    for (const auto &t : program.thresholds)
        got.emplace_back(t.metric, t.value);
    // Bike is preferred for each metric (cp 260, not 240) and run fills in where bike has no entry
    // (lthr 160). "vo2" is not carried over. The order is the program's own: lthr comes first in
    // the cache but second here.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{{"cp", 260}, {"lthr", 160}, {"hr_max", 190}}));
    EXPECT_EQ(program.thresholds.front().effective_from, "2024-01-01");
    EXPECT_EQ(program.thresholds.front().source, "lab");
    EXPECT_FALSE(program.ftp_used_w);
    // An open lower end becomes 0, while an open upper end stays open.
    EXPECT_EQ(program.power_zones, (std::vector<core::Zone>{{"Z1", 0, 150.0}, {"Z2", 150, std::nullopt}}));
    EXPECT_EQ(program.hr_zones, (std::vector<core::Zone>{{"B", 110, 130.0}}));
}

} // namespace
} // namespace taldo::app::test
