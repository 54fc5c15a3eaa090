/*
 * Drives the plan model against a scripted server and a seeded cache: loading reads stored data,
 * while refreshing may also pull the six-week month grid from the calendar route. The model gets
 * 13 March 2024 as its moment, so the dates of the grid come out the same on each run. The tests
 * look at the requests the server received to tell a plain load from a pull, and switch the
 * network to see which refreshes stop early. The last test holds two pulls open together to follow
 * the loading flag.
 */
#include "PlanAppFixture.h"

#include "app/models/PlanModel.h"
#include "store/RideRepository.h"

#include <QSignalSpy>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

class PlanModelLoad : public PlanAppFixture {
protected:
    PlanModel plan{at("2024-03-13T10:00:00Z")};

    std::size_t calendarPulls() const { return server.count("GET", "/api/v1/planning/calendar"); }
};

TEST_F(PlanModelLoad, LoadReadsTheCacheOnly)
{
    AppModel &app = guest();
    seed(app);
    store::RideRecord ride;
    ride.id = core::Uuid::random();
    ride.state = store::RideState::synced;
    // This id ties the stored ride to the planned session; it is what localDone is expected to
    // report below.
    ride.program.planned_id = "p-rodaje";
    ride.startedAtMs = (clock->wall() - 3600.0).unixMilliseconds();
    ride.summary.emplace();
    await(app.rides()->upsert(ride));
    // The hour separates the moment the cache was filled from the moment of the load. fetchedAt
    // must still say 10:00, so a load that stamped its own time would fail here.
    clock->advance(1h);

    await(plan.load(app));
    EXPECT_EQ(plan.today(), "2024-03-13");
    ASSERT_TRUE(plan.planned().contains("2024-03-13"));
    EXPECT_EQ(plan.planned().at("2024-03-13")[0].id, "p-umbral") << "the key session first";
    EXPECT_EQ(plan.done().at("2024-03-10")[0].id, "a-libre");
    EXPECT_EQ(plan.weeks().size(), 2u);
    EXPECT_EQ(plan.covered(), (std::vector<PlanModel::Range>{{"2024-02-26", "2024-04-07"}}));
    EXPECT_EQ(plan.fetchedAt(), at("2024-03-13T10:00:00Z"));
    EXPECT_EQ(plan.ftp(), 250);
    EXPECT_EQ(plan.cachedPrograms(), std::set<std::string>{kUmbralProgram});
    EXPECT_EQ(plan.localDone(), std::set<std::string>{"p-rodaje"});
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PlanModelLoad, RefreshPullsTheGridOnlyWhenNeeded)
{
    AppModel &app = athlete();
    seed(app);
    server.route("GET", "/api/v1/planning/calendar",
                 okJson(fixture<api::PlanCalendar>("calendar-march-2024.json")));

    await(plan.refresh(app, false));
    EXPECT_EQ(calendarPulls(), 0u) << "the cached calendar spans the whole grid";
    await(plan.refresh(app, true));
    EXPECT_EQ(calendarPulls(), 1u);
    EXPECT_EQ(server.requests().back().query(), "from=2024-02-26&to=2024-04-07");

    // April 2024 begins on a Monday, so its grid runs from 1 April to 12 May. The cached range
    // ends on 7 April and no longer spans it, so even an unforced refresh has to pull once the app
    // is online.
    plan.moveMonth(1);
    setOnline(app, false);
    await(plan.refresh(app, false));
    EXPECT_EQ(calendarPulls(), 1u) << "offline: only the load";
    EXPECT_FALSE(plan.isLoading());
    setOnline(app, true);
    await(plan.refresh(app, false));
    EXPECT_EQ(calendarPulls(), 2u);
    EXPECT_EQ(server.requests().back().query(), "from=2024-04-01&to=2024-05-12");
}

TEST_F(PlanModelLoad, SignedOutPullsNothing)
{
    AppModel &app = guest();
    await(plan.refresh(app, true));
    EXPECT_TRUE(server.requests().empty());
    // The text is not a month; the refresh must still run to its end and send nothing.
    plan.setMonth("sin mes");
    await(plan.refresh(app, true));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PlanModelLoad, AFailedPullSaysSoUntilOneSucceeds)
{
    AppModel &app = athlete();
    // The replies are used in order: the first pull gets the 500, the next one the calendar. The
    // offline refresh between them sends no request, so the calendar is still waiting for the
    // third refresh.
    server.route("GET", "/api/v1/planning/calendar",
                 std::vector<Reply>{Reply::json(500, R"({"title":"Error"})"),
                                    okJson(fixture<api::PlanCalendar>("calendar-march-2024.json"))});
    await(plan.refresh(app, true));
    EXPECT_EQ(plan.problem(), "No se pudo actualizar el calendario.");
    setOnline(app, false);
    await(plan.refresh(app, true));
    EXPECT_EQ(plan.problem(), "No se pudo actualizar el calendario.") << "a refresh that stops keeps it";
    setOnline(app, true);
    await(plan.refresh(app, true));
    EXPECT_EQ(plan.problem(), std::nullopt);
    EXPECT_TRUE(plan.planned().contains("2024-03-13"));
}

// Two refreshes pull at once: the model stays loading until the last ends.
TEST_F(PlanModelLoad, LoadingWhileAnyRefreshPulls)
{
    AppModel &app = athlete();
    server.route("GET", "/api/v1/planning/calendar", Reply::held());
    QSignalSpy loading(&plan, &PlanModel::isLoadingChanged);
    int ended = 0;
    // The detached tasks refer to this test's locals, so the test may return only after both have
    // ended; the last pump sees to that.
    for (int i = 0; i < 2; ++i)
        runtime::detach(
            [&]() -> QCoro::Task<void> {
                co_await plan.refresh(app, true);
                ++ended;
            },
            "refresh");
    // Both requests must have reached the server before one is answered, or the two refreshes
    // would not overlap.
    taldo::test::pumpUntil([&] { return server.heldCount() == 2; });
    EXPECT_TRUE(plan.isLoading());
    server.answerHeld(okJson(fixture<api::PlanCalendar>("calendar-march-2024.json")));
    taldo::test::pumpUntil([&] { return ended == 1; });
    EXPECT_TRUE(plan.isLoading()) << "the other refresh still pulls";
    server.answerHeld(okJson(fixture<api::PlanCalendar>("calendar-march-2024.json")));
    taldo::test::pumpUntil([&] { return ended == 2; });
    EXPECT_FALSE(plan.isLoading());
    // One signal when the first refresh starts and one when the last ends; the second start and
    // the first end change nothing that can be seen.
    EXPECT_EQ(loading.count(), 2);
}

} // namespace
} // namespace taldo::app::test
