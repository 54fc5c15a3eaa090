/*
 * Checks how HomeModel turns stored data into what the home screen shows. The HomeRules tests call
 * its static functions with values made by hand. The Home tests fill the cache, outbox, settings
 * and rides of a started AppModel and let load() read them; loading the same model again after a
 * change shows which values are replaced and which are kept. Dates and stamps come from the test
 * clock, so ages and fetch times can be compared exactly. The opening tests go on to
 * openInTrainer(), which ends in a message or in a pending launch.
 */
#include "app/models/AppFixture.h"

#include "api/models/MetabolicOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/ProfileOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "app/models/HomeModel.h"
#include "core/support/RecordCoding.h"

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using design::ChipTone;
using store::OutboxState;
using store::RideState;

// By default a session that may be shown: structured and not done. For a done one an empty
// TrainerDoneOut is enough, since the tests go by its presence and not by its contents.
api::TrainerSessionOut session(std::string id, std::string date, bool done = false, bool structured = true)
{
    api::TrainerSessionOut s;
    s.id = std::move(id);
    s.date = std::move(date);
    s.structured = structured;
    s.source = "taldo";
    if (done)
        s.done = api::TrainerDoneOut{};
    return s;
}

std::vector<std::string> ids(const std::vector<api::TrainerSessionOut> &items, const std::string &today,
                             const std::set<std::string> &doneHere = {})
{
    const auto chosen = HomeModel::chooseSession(items, today, [&](const api::TrainerSessionOut &s) {
        return s.done.has_value() || doneHere.contains(s.id);
    });
    return chosen ? std::vector<std::string>{chosen->id} : std::vector<std::string>{};
}

// The choice in short: unstructured and past sessions drop out, and an open session of today comes
// first. If all of today's are done, the first of them is shown.
TEST(HomeRules, SessionChoice)
{
    const std::string today = "2024-07-01";
    using V = std::vector<std::string>;
    EXPECT_EQ(ids({session("a", today, false, false)}, today), V{}) << "unstructured never shows";
    EXPECT_EQ(ids({session("a", today, true), session("b", today)}, today), V{"b"});
    EXPECT_EQ(ids({session("a", today, true), session("b", today, true)}, today), V{"a"});
    EXPECT_EQ(ids({session("a", today), session("b", today)}, today, {"a"}), V{"b"}) << "done on this computer";
    EXPECT_EQ(ids({session("p", "2024-06-30")}, today), V{}) << "past sessions never";
    // The done session of 2 July is passed over although it is nearer, so the open one of 3 July
    // is chosen. A done session is shown only when it is today's.
    EXPECT_EQ(ids({session("c", "2024-07-03"), session("t", "2024-07-02", true)}, today), V{"c"});
    // Two sessions on the same day stay in the order of the list; sorting by id would have given
    // "x".
    EXPECT_EQ(ids({session("y", "2024-07-02"), session("x", "2024-07-02")}, today), V{"y"}) << "cached order kept";
}

TEST(HomeRules, UploadChip)
{
    struct Case {
        bool failed;
        RideState state;
        bool signedIn;
        std::optional<ChipText> chip;
    };
    // The cases fix which input wins. A synced ride shows "Subida" even with the failed flag set,
    // and that flag beats a pending sync. Being signed in decides the text only for a ride that is
    // saved locally, and a running ride has no chip.
    const std::vector<Case> cases{
        {true, RideState::synced, false, ChipText{"Subida", ChipTone::good}},
        {true, RideState::syncPending, true, ChipText{"Con error", ChipTone::bad}},
        {false, RideState::savedLocal, true, ChipText{"Pendiente de subir", ChipTone::warn}},
        {false, RideState::savedLocal, false, ChipText{"Solo en este equipo", ChipTone::neutral}},
        {false, RideState::syncPending, false, ChipText{"Subiendo a TALDO…", ChipTone::accent}},
        {false, RideState::synced, false, ChipText{"Subida", ChipTone::good}},
        {false, RideState::running, true, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HomeModel::uploadChipFor(c.failed, c.state, c.signedIn), c.chip);
}

// Connected devices come first, in their own order, followed by the remembered ones that are not
// connected. The trainer is in both lists but gives one row, so two remembered and two connected
// devices make three rows.
TEST(HomeRules, DevicesMerge)
{
    auto device = [](const char *name, ble::SensorKind kind) {
        // Each call draws a new random id, so a device is the same in both lists only when the
        // same object is passed twice, as the trainer is.
        return ble::RememberedDevice{core::Uuid::random(), name, {kind, 1}, {}, std::nullopt, {}, std::nullopt};
    };
    const auto trainer = device("Rodillo", ble::SensorKind::trainer);
    const auto strap = device("Banda", ble::SensorKind::heart_rate);
    const auto meter = device("Pedales", ble::SensorKind::power);
    const auto rows = HomeModel::mergeDevices({strap, trainer}, {{trainer, 7}, {meter, std::nullopt}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].device.name, "Rodillo");
    EXPECT_TRUE(rows[0].connected);
    EXPECT_EQ(rows[0].battery, 7);
    EXPECT_EQ(rows[1].device.name, "Pedales") << "connected but not remembered";
    EXPECT_EQ(rows[2].device.name, "Banda");
    EXPECT_FALSE(rows[2].connected);
    EXPECT_EQ(rows[2].battery, std::nullopt);
}

// A guest partition holding a profile, sessions, a calendar fetched twice,
// the metabolic state, outbox items, pull stamps, a ride done here and
// remembered devices.
class Home : public AppFixture {
protected:
    // This day is a Monday and matches the week start that calendar() writes. The clock is set in
    // the constructor, so everything a test stores afterwards is stamped from this moment on.
    Home() { clock->setWall(core::Instant::fromUnixSeconds(1719831600)); } // 2024-07-01 11:00 UTC

    template <class T>
    void cache(const std::string &key, const T &value)
    {
        // Writes through the fixture's model, so started() must have run. The entry's fetch time
        // comes from the test clock, which is why advancing it between two calls puts them in
        // order.
        runtime::syncWait(model->cache()->put(key, value));
    }

    // The percentage is the only difference between two calendars made here, so it tells which of
    // them was read.
    api::PlanCalendar calendar(double tssPct)
    {
        api::PlanCalendar c;
        api::PlanWeek week;
        week.start = "2024-07-01";
        week.tss_pct = tssPct;
        c.weeks = {week};
        return c;
    }

    std::string today() const { return AppModel::todayISO(clock->wall()); }

    // Replaces the model with a new one and loads it once; a reference from an earlier call is no
    // longer valid afterwards. To see what a second load keeps, the tests call load() on the
    // returned object instead.
    HomeModel &loaded()
    {
        home = std::make_unique<HomeModel>(clock->wall());
        runtime::syncWait(home->load(*model));
        return *home;
    }

    std::unique_ptr<HomeModel> home;
};

TEST_F(Home, LoadsWhatThePartitionHolds)
{
    AppModel &app = started();
    api::ProfileOut profile;
    profile.name = "Ana María";
    cache("profile", profile);
    api::TrainerSessionsOut sessions;
    sessions.items = {session("s-1", today()), session("s-2", today())};
    cache("trainer.sessions", sessions);
    cache("calendar.a", calendar(50));
    // Without this second both calendars would carry the same fetch time and neither would be the
    // later one. It also makes the sessions one second old, which is the age checked below.
    clock->advance(1s);
    cache("calendar.b", calendar(92));
    api::MetabolicOut metabolic;
    metabolic.provisional = api::MetabolicProfileOut{};
    cache("metabolic", metabolic);
    // One item in each state: pending and in flight make the two pending writes, blocked and
    // failed the two blocked ones, and done counts in neither.
    for (auto state : {OutboxState::pending, OutboxState::inFlight, OutboxState::blocked, OutboxState::failed,
                       OutboxState::done})
        runtime::syncWait(app.outbox()->enqueue(store::OutboxItem(core::Uuid::random(), store::OutboxKind::patchPlanned,
                                                                  {}, 0, std::nullopt, std::nullopt, state,
                                                                  clock->wall())));
    // Two pulls, two hours and one minute old; the later of them is the one reported.
    runtime::syncWait(app.settings()->set("lastPull.me", clock->wall() - 7200.0));
    runtime::syncWait(app.settings()->set("lastPull.profile", clock->wall() - 60.0));
    store::RideRecord ride;
    ride.id = core::Uuid::random();
    ride.athleteId = "guest";
    ride.state = RideState::savedLocal;
    // The link to the planned session is what marks s-1 as ridden here, as the session itself
    // carries no done mark. The choice therefore moves on to s-2.
    ride.program.planned_id = "s-1";
    // The record holds milliseconds, while the clock gives seconds: three days are 259200 seconds,
    // taken off before the factor of 1000.
    ride.startedAtMs = static_cast<std::int64_t>((clock->wall().unixSeconds() - 3 * 86400) * 1000);
    ride.summary = store::RideSummary{};
    runtime::syncWait(app.rides()->upsert(ride));

    HomeModel &h = loaded();
    EXPECT_EQ(h.name(), "Ana María");
    EXPECT_FALSE(h.signedIn());
    EXPECT_FALSE(h.online());
    ASSERT_TRUE(h.session());
    EXPECT_EQ(h.session()->id, "s-2") << "s-1 was ridden here";
    EXPECT_EQ(h.sessionsFetchedAt(), clock->wall() - 1.0);
    EXPECT_TRUE(h.programMissing()) << "a guest cannot fetch it";
    ASSERT_TRUE(h.week());
    EXPECT_EQ(h.week()->tss_pct, 92) << "the calendar fetched last";
    EXPECT_EQ(h.pendingWrites(), 2);
    EXPECT_EQ(h.blockedWrites(), 2);
    EXPECT_EQ(h.lastPull(), clock->wall() - 60.0);
    EXPECT_EQ(h.metabolicNote(), "Provisional");
    EXPECT_TRUE(h.metabolic());

    // No metabolic entry any more: the shown profile stays; an entry with
    // neither profile nor reason clears both.
    runtime::syncWait(app.cache()->remove("metabolic"));
    runtime::syncWait(h.load(app));
    EXPECT_TRUE(h.metabolic());
    cache("metabolic", api::MetabolicOut{});
    runtime::syncWait(h.load(app));
    EXPECT_FALSE(h.metabolic());
    EXPECT_EQ(h.metabolicNote(), std::nullopt);

    // The ride done here counts only within 7 days.
    sessions.items = {session("s-1", today())};
    cache("trainer.sessions", sessions);
    runtime::syncWait(h.load(app));
    ASSERT_TRUE(h.doneRide());
    EXPECT_EQ(h.uploadChip(), (ChipText{"Solo en este equipo", ChipTone::neutral}));
    // The ride is three days old at this point; four more days and one second make it 7 days and 1
    // second, just over the limit.
    clock->advance(4 * 86400s + 1s);
    runtime::syncWait(h.load(app));
    EXPECT_FALSE(h.doneRide());
}

// Rows that do not read as what they hold count as absent, without a
// message; a sync status that cannot be read keeps the counts and the pull.
TEST_F(Home, UnreadableRowsGiveTheFallbacks)
{
    AppModel &app = started();
    api::ProfileOut profile;
    profile.name = "Ana";
    cache("profile", profile);
    api::TrainerSessionsOut sessions;
    sessions.items = {session("s-1", today())};
    cache("trainer.sessions", sessions);
    cache("calendar.a", calendar(92));
    api::MetabolicOut metabolic;
    metabolic.provisional = api::MetabolicProfileOut{};
    cache("metabolic", metabolic);
    const auto enqueue = [&](OutboxState state) {
        runtime::syncWait(app.outbox()->enqueue(store::OutboxItem(core::Uuid::random(), store::OutboxKind::patchPlanned,
                                                                  {}, 0, std::nullopt, std::nullopt, state,
                                                                  clock->wall())));
    };
    enqueue(OutboxState::pending);
    enqueue(OutboxState::failed);
    runtime::syncWait(app.settings()->set("lastPull.me", clock->wall() - 60.0));
    runtime::syncWait(app.settings()->set(
        "devices.remembered", std::vector<ble::RememberedDevice>{{core::Uuid::random(), "Rodillo",
                                                                  {ble::SensorKind::trainer, 1}, {}, std::nullopt, {},
                                                                  std::nullopt}}));
    HomeModel &h = loaded();
    ASSERT_TRUE(h.name() && h.session() && h.week() && h.metabolic());
    ASSERT_EQ(h.devices().size(), 1u);
    // Both stamps are kept from the good load, to be compared after the rows have been spoilt.
    const auto fetchedAt = h.sessionsFetchedAt();
    const auto lastPull = h.lastPull();

    // Moves the clock so that the spoilt entries get a later fetch time than the one remembered; a
    // model that took over the new stamp would fail the comparison below.
    clock->advance(60s);
    // The entries still exist and can be read as strings, but not as the records the model expects
    // under these keys.
    for (const char *key : {"profile", "trainer.sessions", "calendar.a", "metabolic"})
        cache(key, std::string("ilegible"));
    runtime::syncWait(app.settings()->set("devices.remembered", std::string("ilegible")));
    runtime::syncWait(app.settings()->set("lastPull.me", std::string("ayer")));
    // Two items are now pending in the outbox. The expected count of 1 below is therefore the one
    // from the first load, kept because the pull stamp beside it cannot be read.
    enqueue(OutboxState::pending);
    runtime::syncWait(h.load(app));
    EXPECT_EQ(h.name(), std::nullopt);
    EXPECT_FALSE(h.session());
    EXPECT_EQ(h.sessionsFetchedAt(), fetchedAt);
    EXPECT_FALSE(h.program());
    EXPECT_FALSE(h.programMissing());
    EXPECT_FALSE(h.week());
    EXPECT_EQ(h.pendingWrites(), 1);
    EXPECT_EQ(h.blockedWrites(), 1);
    EXPECT_EQ(h.lastPull(), lastPull);
    // An unreadable entry works like a removed one here: the profile already shown stays, and only
    // a readable entry without content clears it.
    EXPECT_TRUE(h.metabolic());
    EXPECT_EQ(h.metabolicNote(), "Provisional");
    EXPECT_TRUE(h.devices().empty());
    EXPECT_EQ(h.message(), std::nullopt);
}

// The remembered devices with the simulated manager, built by the first load.
TEST_F(Home, SimulatedDevicesAreListed)
{
    // Set before started(), so that the application already sees it when it is built.
    simulateVariable = "1";
    AppModel &app = started();
    runtime::syncWait(app.settings()->set("devices.remembered", std::vector<ble::RememberedDevice>{}));
    HomeModel &h = loaded();
    EXPECT_NE(app.deviceManager(), nullptr);
    for (const auto &row : h.devices())
        EXPECT_TRUE(row.connected || !row.battery);
}

// A signed-in athlete whose program download fails: the reason is shown,
// and a later open while offline says why again instead of the old reason.
TEST_F(Home, OpeningTellsTheReasonOfThisOpen)
{
    signedInBefore();
    // The connection is reset before the request is read, so the download fails as a network error
    // and not with an answer from the server.
    server.route("GET", "/api/v1/trainer/program", Reply::resetting(Reply::Reset::beforeReading));
    AppModel &app = started();
    api::TrainerSessionsOut sessions;
    sessions.items = {session("s-9", today())};
    cache("trainer.sessions", sessions);

    HomeModel &h = loaded();
    EXPECT_TRUE(h.signedIn());
    EXPECT_FALSE(h.programMissing()) << "online: fetched on open";
    runtime::syncWait(h.openInTrainer(app));
    EXPECT_EQ(h.message(), "Sin conexión. Inténtalo de nuevo.");
    EXPECT_FALSE(app.pendingLaunch());
    EXPECT_FALSE(h.busy());

    // From here on the model counts as offline. The second open must replace the message of the
    // failed download with the advice to connect, and again leave no launch behind.
    network->send(false);
    clock->advance(0s);
    runtime::syncWait(h.openInTrainer(app));
    EXPECT_EQ(h.message(), "Sin descargar: conéctate para bajar el programa de esta sesión.");
    EXPECT_FALSE(app.pendingLaunch());
}

TEST_F(Home, OpeningACachedProgramLaunchesIt)
{
    AppModel &app = started();
    api::TrainerSessionsOut sessions;
    sessions.items = {session("s-7", today())};
    cache("trainer.sessions", sessions);
    core::TrainerProgram program;
    program.kind = "workout";
    program.title = "QV-7";
    program.protocol_id = "qv7_metabolic";
    // The key comes from the same function the pull worker offers for programs, so the entry lies
    // where the model looks for this session. With it in the cache a guest can open the session
    // without any download.
    cache(sync::PullWorker::programKey("s-7", std::nullopt), program);
    HomeModel &h = loaded();
    ASSERT_TRUE(h.program());
    runtime::syncWait(h.openInTrainer(app));
    // Stops the test when there is no launch, because the next lines dereference it.
    ASSERT_TRUE(app.pendingLaunch());
    EXPECT_EQ(app.pendingLaunch()->plannedId, "s-7");
    EXPECT_TRUE(app.pendingLaunch()->isMetabolicVisit);
    EXPECT_EQ(app.route(), Route::workout);
}

} // namespace
} // namespace taldo::app::test
