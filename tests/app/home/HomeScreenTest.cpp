#include "app/models/AppFixture.h"

#include "api/models/MetabolicOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/ProfileOut.h"
#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "app/screens/home/HomeScreen.h"
#include "app/screens/home/HomeView.h"
#include "core/plan/PlanHelpers.h"
#include "core/support/RecordCoding.h"
#include "support/LogCapture.h"

#include <functional>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// The home screen over a partition, in virtual time. A load writes the day
// of the wall clock first and reads the metabolic entry last: the day tells
// when a load started, a new note in that entry when it ended.
class HomeScreenTest : public AppFixture {
protected:
    HomeScreenTest() { clock->setWall(core::Instant::fromUnixSeconds(1719831600)); } // 2024-07-01 11:00 UTC

    template <class T>
    static void cache(const store::CacheRepository &cache, const std::string &key, const T &value)
    {
        runtime::syncWait(cache.put(key, value));
    }

    static api::MetabolicOut noted(const std::string &note)
    {
        api::MetabolicOut metabolic;
        metabolic.provisional_missing = note;
        return metabolic;
    }

    // The next load ends with this note.
    void nextNote(const std::string &note) { cache(*model->cache(), "metabolic", noted(note)); }
    static void loadEnded(const HomeScreen &screen, const std::string &note)
    {
        taldo::test::pumpUntil([&] { return screen.metabolicNote().toStdString() == note; });
    }
    // The screen over `app` shown, its first load ended with `note`.
    static void showFirst(HomeScreen &screen, AppModel &app, const std::string &note)
    {
        screen.setApp(&app);
        screen.shown();
        loadEnded(screen, note);
    }

    std::string day() const { return AppModel::todayISO(clock->wall()); }
    // The wall clock alone moves a day on, so that the next load shows a new day.
    void nextDay() { clock->setWall(clock->wall() + 86400.0); }
};

TEST_F(HomeScreenTest, LoadsWhenShownThenThirtySecondsAfterEachLoad)
{
    AppModel &app = started();
    nextNote("1");
    HomeScreen screen;
    screen.setApp(&app);
    const std::string created = day();
    nextDay();
    clock->advance(0s);
    EXPECT_EQ(screen.model()->today(), created) << "nothing loads before the screen is shown";
    screen.shown();
    EXPECT_EQ(screen.model()->today(), day()) << "shown: a load at once";
    loadEnded(screen, "1");

    nextNote("2");
    const std::string loaded = day();
    nextDay();
    clock->advance(29999ms);
    EXPECT_EQ(screen.model()->today(), loaded);
    clock->advance(1ms);
    EXPECT_EQ(screen.model()->today(), day()) << "30 s after the load";
    loadEnded(screen, "2");

    // Another athlete's partition: signing in loads it at once, without
    // waiting for the rest of the 30 s.
    {
        fs::create_directories(store::Paths::ridesDirectory("u-1"));
        const store::Database other(store::Paths::database("u-1"));
        const store::CacheRepository otherCache(other, *clock);
        api::ProfileOut profile;
        profile.name = "Bea Ruiz";
        cache(otherCache, "profile", profile);
        cache(otherCache, "metabolic", noted("3"));
    }
    clock->advance(10s);
    verifyAnswers();
    EXPECT_EQ(runtime::syncWait(app.signIn("ana@example.org", "123456")), std::nullopt);
    loadEnded(screen, "3");
    EXPECT_EQ(screen.greeting().toStdString(), "Hola, Bea");

    // Hidden: no more loads.
    screen.hidden();
    const std::string hiddenOn = screen.model()->today();
    nextDay();
    clock->advance(60s);
    EXPECT_EQ(screen.model()->today(), hiddenOn);
}

// A fresh account's first pull, then a later one, while the home screen is
// shown: what each pull stores shows at once, without waiting for the
// screen's next load 30 s on. Each load of the screen ends with the note
// cached before it: the screen is waiting for its next load whenever a pull
// lands, and no load of it outlives the test.
TEST_F(HomeScreenTest, ShowsWhatEachPullStoresAtOnce)
{
    const auto ok = [](const auto &value) {
        return Reply::json(200, QByteArray::fromStdString(core::json::encodeText(value)));
    };
    const auto sessionsNamed = [&](const std::string &name) {
        api::TrainerSessionsOut sessions;
        sessions.items.resize(1);
        sessions.items[0].id = "s-1";
        sessions.items[0].date = day();
        sessions.items[0].name = name;
        sessions.items[0].structured = true;
        return ok(sessions);
    };
    const QByteArray me = R"({"athlete_id":"u-1","role":"athlete"})";
    // The first pull waits for the screen's load of the new partition.
    server.route("GET", "/api/v1/me", std::vector<Reply>{Reply::held(), Reply::json(200, me)});
    server.route("GET", "/api/v1/profile", ok(api::ProfileOut{}));
    server.route("GET", "/api/v1/profile/zones", ok(api::ProfileZonesOut{}));
    server.route("GET", "/api/v1/thresholds", ok(api::ThresholdsOut{}));
    server.route("GET", "/api/v1/trainer/sessions", sessionsNamed("Umbral 2x20"));
    api::PlanCalendar calendar;
    api::PlanWeek week;
    week.start = *core::PlanHelpers::weekStart(day());
    week.tss_pct = 40;
    calendar.weeks = {week};
    server.route("GET", "/api/v1/planning/calendar", ok(calendar));
    verifyAnswers();
    {
        fs::create_directories(store::Paths::ridesDirectory("u-1"));
        const store::Database fresh(store::Paths::database("u-1"));
        cache(store::CacheRepository(fresh, *clock), "metabolic", noted("before the pull"));
    }
    taldo::test::LogCapture log;
    const auto pulls = [&](const std::string &start) {
        const auto lines = log.messages("app");
        return std::count_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.starts_with(start); });
    };

    AppModel &app = started();
    nextNote("guest");
    HomeScreen screen;
    showFirst(screen, app, "guest");
    EXPECT_EQ(runtime::syncWait(app.signIn("ana@example.org", "123456")), std::nullopt);
    loadEnded(screen, "before the pull");
    EXPECT_TRUE(screen.invitationShown());
    EXPECT_TRUE(screen.weekNoteShown());

    nextNote("after the first pull");
    taldo::test::pumpUntil([&] { return server.count("GET", "/api/v1/me") == 1; });
    server.answerHeld(Reply::json(200, me));
    taldo::test::pumpUntil([&] { return pulls("pull done: ") == 1; });
    ASSERT_EQ(pulls("pull done: "), 1);
    loadEnded(screen, "after the first pull");
    EXPECT_EQ(screen.title().toStdString(), "Umbral 2x20");
    EXPECT_TRUE(screen.sessionShown());
    EXPECT_FALSE(screen.invitationShown()) << screen.noSessionText().toStdString();
    EXPECT_FALSE(screen.weekNoteShown()) << "the week of the calendar just pulled";
    const auto chipNow = [&] { return HomeView::freshnessChip(clock->wall(), clock->wall())->text; };
    const std::string firstChip = chipNow();
    EXPECT_EQ(screen.freshnessChip().toMap().value("text").toString().toStdString(), firstChip);

    // Ten minutes on, the screen waits for its next load when the next pull lands.
    clock->setWall(clock->wall() + 600.0);
    clock->advance(5s);
    server.route("GET", "/api/v1/trainer/sessions", sessionsNamed("Umbral 3x15"));
    nextNote("after the second pull");
    app.backgroundPull("upload", true);
    taldo::test::pumpUntil([&] { return pulls("pull (upload): ") == 1; });
    ASSERT_EQ(pulls("pull (upload): "), 1);
    loadEnded(screen, "after the second pull");
    EXPECT_EQ(screen.title().toStdString(), "Umbral 3x15");
    ASSERT_NE(chipNow(), firstChip);
    EXPECT_EQ(screen.freshnessChip().toMap().value("text").toString().toStdString(), chipNow())
        << "the time of the data just pulled";
    screen.hidden();
}

// Each action of the page, and what already holds when the route changes.
TEST_F(HomeScreenTest, ActionsLeaveWhatTheNextScreenReadsThenRoute)
{
    AppModel &app = started();
    api::TrainerSessionsOut sessions;
    sessions.items.resize(1);
    sessions.items[0].id = "s-1";
    sessions.items[0].date = day();
    sessions.items[0].structured = true;
    cache(*app.cache(), "trainer.sessions", sessions);
    store::RideRecord ride;
    ride.id = core::Uuid::random();
    ride.athleteId = "guest";
    ride.state = store::RideState::savedLocal;
    ride.program.planned_id = "s-1";
    ride.startedAtMs = static_cast<std::int64_t>((clock->wall().unixSeconds() - 3600) * 1000);
    ride.summary = store::RideSummary{};
    runtime::syncWait(app.rides()->upsert(ride));
    nextNote("1");
    app.userDefaults().setValue("taldo.plan.tab", "calendar");

    HomeScreen screen;
    showFirst(screen, app, "1");
    ASSERT_EQ(screen.body().toStdString(), "done");
    ASSERT_TRUE(screen.resultsShown());

    struct Case {
        const char *button;
        void (HomeScreen::*action)();
        Route route;
        std::function<bool()> heldBefore;
    };
    const std::vector<Case> cases{
        {"Ver resultados", &HomeScreen::showResults, Route::results,
         [&] { return app.selectedRideId() == ride.id; }},
        {"Iniciar libre", &HomeScreen::startFree, Route::workout,
         [&] { return app.pendingLaunch() == HomeView::freeRide(day()); }},
        {"Ir a Tests", &HomeScreen::openTests, Route::plan,
         [&] { return app.userDefaults().value("taldo.plan.tab") == "tests"; }},
        {"Abrir Sincronización", &HomeScreen::openSync, Route::sync, [] { return true; }},
        {"Abrir Dispositivos", &HomeScreen::openDevices, Route::devices, [] { return true; }},
    };
    for (const auto &c : cases) {
        app.setRoute(Route::home);
        std::optional<bool> held;
        const auto watch = QObject::connect(&app, &AppModel::routeChanged, [&] { held = c.heldBefore(); });
        (screen.*c.action)();
        QObject::disconnect(watch);
        EXPECT_EQ(app.route(), c.route) << c.button;
        EXPECT_EQ(held, true) << c.button;
    }
    screen.hidden();
}

// The cards' notes and the today card's parts follow what the partition
// holds: first nothing, then a week with its TSS, a provisional profile and
// today's session without its program.
TEST_F(HomeScreenTest, NotesFollowWhatThePartitionHolds)
{
    AppModel &app = started();
    nextNote("Sin visita");
    HomeScreen screen;
    showFirst(screen, app, "Sin visita");
    EXPECT_TRUE(screen.invitationShown());
    EXPECT_FALSE(screen.sessionShown());
    EXPECT_FALSE(screen.programNoteShown()) << "no session, no program note";
    EXPECT_FALSE(screen.openShown());
    EXPECT_FALSE(screen.messageShown());
    EXPECT_TRUE(screen.weekNoteShown());
    EXPECT_FALSE(screen.tssLineShown());
    EXPECT_TRUE(screen.metabolicEmptyShown());
    EXPECT_EQ(screen.metabolicEmpty(), "Sin visita");
    EXPECT_FALSE(screen.metabolicNoteShown()) << "the note stands in the empty text, not beside an archetype";
    EXPECT_EQ(screen.devicesNoteShown(), screen.model()->devices().empty());

    api::PlanCalendar calendar;
    api::PlanWeek week;
    week.start = day();
    week.tss_pct = 92;
    week.done_tss = 154.5;
    week.planned_tss = 300;
    calendar.weeks = {week};
    cache(*app.cache(), "calendar.2024-07", calendar);
    api::MetabolicOut metabolic;
    metabolic.provisional = api::MetabolicProfileOut{};
    cache(*app.cache(), "metabolic", metabolic);
    api::TrainerSessionsOut sessions;
    sessions.items.resize(1);
    sessions.items[0].id = "s-1";
    sessions.items[0].date = day();
    sessions.items[0].structured = true;
    cache(*app.cache(), "trainer.sessions", sessions);
    clock->advance(30s);
    loadEnded(screen, "Provisional");
    ASSERT_EQ(screen.body().toStdString(), "planned");
    EXPECT_FALSE(screen.invitationShown());
    EXPECT_TRUE(screen.sessionShown());
    EXPECT_TRUE(screen.openShown());
    EXPECT_TRUE(screen.programNoteShown()) << "a guest cannot fetch the program";
    EXPECT_FALSE(screen.blocksShown());
    EXPECT_FALSE(screen.resultsShown());
    EXPECT_FALSE(screen.weekNoteShown());
    EXPECT_TRUE(screen.tssLineShown());
    EXPECT_EQ(screen.tssLine(), "TSS 155 de 300");
    EXPECT_FALSE(screen.metabolicEmptyShown());
    EXPECT_TRUE(screen.metabolicNoteShown());
    screen.hidden();
}

} // namespace
} // namespace taldo::app::test
