#include "app/models/TestsModel.h"

#include "api/models/CalibProtocolsOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "app/models/AppFixture.h"
#include "app/plan/PlanFixtures.h"
#include "app/support/LocalDate.h"
#include "core/plan/PlanHelpers.h"
#include "sync/OutboxWorker.h"
#include "sync/PullWorker.h"

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

api::CalibProtocolOut protocol(std::string id, std::string discipline)
{
    api::CalibProtocolOut p;
    p.id = std::move(id);
    p.name = "Test " + p.id;
    p.discipline = std::move(discipline);
    return p;
}

class TestsModelTest : public AppFixture {
protected:
    AppModel &app()
    {
        if (!model)
            started();
        return *model;
    }
    std::string today() { return LocalDate::isoDay(clock->wall()); }
    std::string day(std::int64_t offset) { return *core::PlanHelpers::addDays(today(), offset); }
    template <class T>
    void cache(const std::string &key, const T &value)
    {
        runtime::syncWait(app().cache()->put(key, value));
    }
    std::size_t requestsTo(const QByteArray &path) const
    {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&](const auto &r) { return r.path() == path; });
    }
};

TEST_F(TestsModelTest, LoadKeepsBikeTestsAndUpcomingVisits)
{
    api::CalibProtocolsOut catalogue;
    catalogue.items = {protocol("ramp", "bike"), protocol("run5k", "run"), protocol("cp", "bike")};
    cache("protocols", catalogue);
    auto visitToday = planned("v-today", today());
    visitToday.protocol_id = "qv7_metabolic";
    auto visitYesterday = planned("v-old", day(-1));
    visitYesterday.protocol_id = "qv7_metabolic";
    auto visitDone = planned("v-done", day(3));
    visitDone.protocol_id = "qv7_metabolic";
    visitDone.compliance.status = "done";
    auto byMarker = planned("v-marker", day(2));
    auto noMarker = planned("v-plain", day(2));
    api::PlanSession session;
    session.description = "Protocolo TALDO: qv7_metabolic";
    cache(sync::OutboxWorker::sessionKey("v-marker"), session);
    cache("calendar.a", calendar(day(-14), day(28), {visitToday, visitYesterday, visitDone, byMarker, noMarker}));
    clock->advance(1s);
    cache("calendar.b", calendar(day(0), day(7), {planned("v-marker", day(1), std::string("Visita 3"))}));

    TestsModel tests;
    runtime::syncWait(tests.load(app()));
    ASSERT_EQ(tests.protocols().size(), 2u);
    EXPECT_EQ(tests.protocols()[0].id, "ramp");
    EXPECT_EQ(tests.protocols()[1].id, "cp");
    EXPECT_TRUE(tests.protocolsFetchedAt());
    ASSERT_EQ(tests.upcomingVisits().size(), 2u);
    EXPECT_EQ(tests.upcomingVisits()[0].id, "v-today");
    EXPECT_EQ(tests.upcomingVisits()[1].id, "v-marker");
    EXPECT_EQ(tests.upcomingVisits()[1].name, "Visita 3") << "the latest fetched calendar wins";
}

TEST_F(TestsModelTest, SchedulingOfflineIsRefused)
{
    signedInBefore();
    onlineAtStart = false;
    TestsModel tests;
    runtime::syncWait(tests.schedule("ramp", day(1), app()));
    ASSERT_TRUE(tests.message());
    EXPECT_EQ(*tests.message(), (TestsModel::Message{"Programar necesita conexión con TALDO.", MessageTone::bad}));
    EXPECT_TRUE(tests.busy().empty());
    EXPECT_EQ(requestsTo("/api/v1/calibration/schedule"), 0u);
}

TEST_F(TestsModelTest, SchedulingPullsTheCalendarWindow)
{
    signedInBefore();
    server.route("POST", "/api/v1/calibration/schedule",
                 Reply::json(200, R"({"date":")" + QByteArray::fromStdString(day(2)) +
                                      R"(","duration_s":1500,"id":"p1","plan_id":"x","sport":"bike"})"));
    TestsModel tests;
    app();
    const auto before = server.requests().size();
    runtime::syncWait(tests.schedule("ramp", day(2), app()));
    ASSERT_TRUE(tests.message());
    EXPECT_EQ(tests.message()->text, "Programado: ramp, " + core::PlanHelpers::shortDate(day(2)) + ".");
    EXPECT_EQ(tests.message()->tone, MessageTone::good);
    bool pulled = false;
    for (auto i = before; i < server.requests().size(); ++i) {
        const auto &request = server.requests()[i];
        if (request.path() == "/api/v1/planning/calendar")
            pulled = request.query() == QByteArray::fromStdString("from=" + day(-14) + "&to=" + day(28));
    }
    EXPECT_TRUE(pulled);
    EXPECT_TRUE(tests.busy().empty());
}

TEST_F(TestsModelTest, DoNowWithACachedProgramStartsTheRide)
{
    core::TrainerProgram program;
    program.title = "Rampa";
    program.kind = "test";
    cache(sync::PullWorker::protocolProgramKey("ramp", std::nullopt), program);
    TestsModel tests;
    runtime::syncWait(tests.doNow(protocol("ramp", "bike"), app()));
    ASSERT_TRUE(app().pendingLaunch());
    EXPECT_EQ(app().pendingLaunch()->protocolId, "ramp");
    EXPECT_FALSE(app().pendingLaunch()->isMetabolicVisit);
    EXPECT_EQ(app().route(), Route::workout);
    EXPECT_FALSE(tests.message());
}

TEST_F(TestsModelTest, ACardStaysBusyUntilItsOwnOperationEnds)
{
    signedInBefore();
    server.route("POST", "/api/v1/calibration/schedule", Reply::held());
    core::TrainerProgram program;
    program.title = "CP";
    cache(sync::PullWorker::protocolProgramKey("cp", std::nullopt), program);
    TestsModel tests;
    auto scheduling = tests.schedule("ramp", day(2), app());
    taldo::test::pumpUntil([&] { return server.heldCount() == 1; });
    runtime::syncWait(tests.doNow(protocol("cp", "bike"), app()));
    EXPECT_TRUE(tests.isBusy("ramp")) << "the other operation's end leaves this card busy";
    EXPECT_FALSE(tests.isBusy("cp"));
    EXPECT_EQ(requestsTo("/api/v1/calibration/schedule"), 1u);
    server.answerHeld(Reply::json(404, R"({"title":"Not Found","detail":"Protocolo desconocido"})"));
    runtime::syncWait(std::move(scheduling));
    EXPECT_FALSE(tests.isBusy("ramp"));
    EXPECT_EQ(tests.message()->text, "Protocolo desconocido");
}

} // namespace
} // namespace taldo::app::test
