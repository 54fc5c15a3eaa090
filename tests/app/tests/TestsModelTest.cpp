/*
 * Runs the tests model against a prepared cache, a local HTTP server, a test clock and a network
 * switch. Loading and refreshing are checked by the lists they leave. Starting and scheduling are
 * wrapped as functions in tables, so that one loop can check the banner, the busy mark, the route
 * and the requests sent for several operations. The last test turns to the two screens that must
 * follow the connection.
 */
#include "app/models/TestsModel.h"

#include "api/models/CalibProtocolsOut.h"
#include "api/models/MetabolicJson.h"
#include "api/models/MetabolicScheduleOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "app/models/AppFixture.h"
#include "app/plan/PlanFixtures.h"
#include "app/screens/results/ResultsScreen.h"
#include "app/screens/tests/TestsScreen.h"
#include "app/support/LocalDate.h"
#include "core/plan/PlanHelpers.h"
#include "core/support/Record.h"
#include "sync/OutboxWorker.h"
#include "sync/PullWorker.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// The name is built from p.id because the parameter has been moved from by then.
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
    // Starts the app at first use, so a test can sign in and set up its routes beforehand. Later
    // calls return the same model.
    AppModel &app()
    {
        if (!model)
            started();
        return *model;
    }
    // Taken from the test clock, so the days match what the model takes for today.
    std::string today() { return LocalDate::isoDay(clock->wall()); }
    std::string day(std::int64_t offset) { return *core::PlanHelpers::addDays(today(), offset); }
    // Writes an entry as if it had been pulled earlier, and starts the app if it is not running
    // yet.
    template <class T>
    void cache(const std::string &key, const T &value)
    {
        runtime::syncWait(app().cache()->put(key, value));
    }
    // Compares the path without its query and counts from the start of the server, so tests that
    // need one step's requests take a difference.
    std::size_t requestsTo(const QByteArray &path) const
    {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&](const auto &r) { return r.path() == path; });
    }
    void setOnline(bool online)
    {
        auto &model = app(); // the network feed is made with the model
        network->send(online);
        // The change travels through the event loop; an operation started before it arrives would
        // still see the old state.
        taldo::test::pumpUntil([&] { return model.reachability().isOnline() == online; });
    }
    static std::vector<std::string> ids(const std::vector<api::CalibProtocolOut> &protocols)
    {
        std::vector<std::string> out;
        for (const auto &p : protocols)
            out.push_back(p.id);
        return out;
    }

    // One of the model's operations, run on the test's model.
    using Operation = std::function<QCoro::Task<void>(TestsModel &)>;
    // The id is captured by value because the operation runs long after this call has returned,
    // and app() is looked up only then.
    Operation doNow(std::string id)
    {
        return [this, id](TestsModel &t) { return t.doNow(protocol(id, "bike"), app()); };
    }
    Operation doVisit(std::string id)
    {
        return [this, id](TestsModel &t) { return t.doVisit(planned(id, day(1)), app()); };
    }
    Operation schedule(std::string id, std::string date)
    {
        return [this, id, date](TestsModel &t) { return t.schedule(id, date, app()); };
    }
    Operation scheduleMetabolic(std::string start)
    {
        return [this, start](TestsModel &t) { return t.scheduleMetabolic(start, app()); };
    }
};

TEST_F(TestsModelTest, LoadKeepsBikeTestsAndUpcomingVisits)
{
    api::CalibProtocolsOut catalogue;
    catalogue.items = {protocol("ramp", "bike"), protocol("run5k", "run"), protocol("cp", "bike")};
    cache("protocols", catalogue);
    // Four reasons decide who stays: a visit today still counts as upcoming, yesterday's does not,
    // a done one does not although it lies ahead, and one without a sign of the metabolic protocol
    // is left out.
    auto visitToday = planned("v-today", today());
    visitToday.protocol_id = "qv7_metabolic";
    auto visitYesterday = planned("v-old", day(-1));
    visitYesterday.protocol_id = "qv7_metabolic";
    auto visitDone = planned("v-done", day(3));
    visitDone.protocol_id = "qv7_metabolic";
    visitDone.compliance.status = "done";
    // This visit carries no protocol id. It is recognised by the marker line in the description of
    // its cached session.
    auto byMarker = planned("v-marker", day(2));
    auto noMarker = planned("v-plain", day(2));
    api::PlanSession session;
    session.description = "Protocolo TALDO: qv7_metabolic";
    cache(sync::OutboxWorker::sessionKey("v-marker"), session);
    cache("calendar.a", calendar(day(-14), day(28), {visitToday, visitYesterday, visitDone, byMarker, noMarker}));
    // The second calendar must have a later fetch time, because that decides which copy of a visit
    // in both is used. So v-marker appears once, with the name from the second.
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

TEST_F(TestsModelTest, RefreshPullsTheCatalogueAndTheProfileWhenItCan)
{
    signedInBefore();
    api::CalibProtocolsOut cached;
    cached.items = {protocol("old", "bike")};
    cache("protocols", cached);
    api::CalibProtocolsOut served;
    served.items = {protocol("ramp", "bike"), protocol("run5k", "run")};
    const QByteArray catalogue = QByteArray::fromStdString(core::json::encodeText(served));
    const QByteArray profile = QByteArray::fromStdString(core::json::dump(api::testing::metabolicState()));
    // The replies are given in turn: the first refresh meets a 503, the second gets the data.
    server.route("GET", "/api/v1/calibration/protocols",
                 std::vector<Reply>{Reply::json(503, R"({"title":"Unavailable"})"), Reply::json(200, catalogue)});
    server.route("GET", "/api/v1/metabolic",
                 std::vector<Reply>{Reply::json(503, R"({"title":"Unavailable"})"), Reply::json(200, profile)});
    struct Row {
        bool online;
        std::size_t requests;
        std::vector<std::string> protocols;
        bool profile;
    };
    const Row rows[] = {
        {true, 1, {"old"}, false},  // a failed pull is not reported: the cache stays
        {true, 1, {"ramp"}, true},  // the bike tests of the new catalogue, and the profile
        {false, 0, {"ramp"}, true}, // offline: the cache alone
    };
    // One model goes through all the rows, so each row starts from the lists the previous one
    // left.
    TestsModel tests;
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        setOnline(row.online);
        const auto before = requestsTo("/api/v1/calibration/protocols");
        runtime::syncWait(tests.refresh(app()));
        EXPECT_EQ(requestsTo("/api/v1/calibration/protocols") - before, row.requests);
        EXPECT_EQ(ids(tests.protocols()), row.protocols);
        EXPECT_EQ(tests.metabolic().has_value(), row.profile);
        // A failed refresh stays silent even after the 503.
        EXPECT_FALSE(tests.message());
    }
}

TEST_F(TestsModelTest, SchedulingPullsTheCalendarWindow)
{
    signedInBefore();
    server.route("POST", "/api/v1/calibration/schedule",
                 Reply::json(200, R"({"date":")" + QByteArray::fromStdString(day(2)) +
                                      R"(","duration_s":1500,"id":"p1","plan_id":"x","sport":"bike"})"));
    api::MetabolicScheduleOut battery;
    // Empty items are enough, as the message only counts them.
    battery.items.resize(3);
    server.route("POST", "/api/v1/metabolic/schedule",
                 Reply::json(200, QByteArray::fromStdString(core::json::encodeText(battery))));
    // A visit in the served calendar makes the pull visible: it can reach the model's list only if
    // the answer was stored and read again.
    auto visit = planned("v-1", day(1));
    visit.protocol_id = "qv7_metabolic";
    const std::string calendarJson = core::json::encodeText(calendar(day(-14), day(28), {visit}));
    server.route("GET", "/api/v1/planning/calendar", Reply::json(200, QByteArray::fromStdString(calendarJson)));
    // The window runs from 14 days before today to 28 days after.
    const QByteArray window =
        QByteArray::fromStdString("/api/v1/planning/calendar?from=" + day(-14) + "&to=" + day(28));
    struct Row {
        Operation run;
        std::string busy;
        QByteArray path;
        std::string message;
    };
    const Row rows[] = {
        {schedule("ramp", day(2)), "ramp", "/api/v1/calibration/schedule",
         "Programado: ramp, " + core::PlanHelpers::shortDate(day(2)) + "."},
        {scheduleMetabolic(day(1)), "metabolic", "/api/v1/metabolic/schedule",
         "Programadas 3 visitas desde " + core::PlanHelpers::shortDate(day(1)) + "."},
    };
    app();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.busy);
        TestsModel tests;
        const auto before = server.requests().size();
        // A QCoro task runs at once up to its first suspension, so the card must already be busy
        // here, before anything waits for it.
        auto running = row.run(tests);
        EXPECT_TRUE(tests.isBusy(row.busy));
        runtime::syncWait(std::move(running));
        EXPECT_EQ(tests.message(), (TestsModel::Message{row.message, MessageTone::good}));
        EXPECT_TRUE(tests.busy().empty());
        std::vector<QByteArray> sent;
        for (auto i = before; i < server.requests().size(); ++i) {
            const auto &request = server.requests()[i];
            // Other requests the app sends meanwhile are passed over. The scheduling call has no
            // query, which leaves the bare "?" in the expected text.
            if (request.path() == row.path || request.path() == "/api/v1/planning/calendar")
                sent.push_back(request.path() + "?" + request.query());
        }
        EXPECT_EQ(sent, (std::vector<QByteArray>{row.path + "?", window})) << "the call, then the calendar window";
        ASSERT_EQ(tests.upcomingVisits().size(), 1u) << "the pulled calendar is read";
        EXPECT_EQ(tests.upcomingVisits()[0].id, "v-1");
    }
    const auto &requests = server.requests();
    const auto sent = std::find_if(requests.begin(), requests.end(),
                                   [](const auto &r) { return r.path() == "/api/v1/metabolic/schedule"; });
    ASSERT_NE(sent, requests.end());
    // The whole body is compared, so a field sent in addition to the start would fail.
    EXPECT_EQ(QJsonDocument::fromJson(sent->body).object(), (QJsonObject{{"start", QString::fromStdString(day(1))}}))
        << "no durations";
}

TEST_F(TestsModelTest, StartingATestOrAVisitLaunchesItsProgram)
{
    core::TrainerProgram program;
    program.title = "Rampa";
    program.kind = "test";
    cache(sync::PullWorker::protocolProgramKey("ramp", std::nullopt), program);
    cache(sync::PullWorker::programKey("v-1", std::nullopt), program);
    struct Row {
        Operation run;
        WorkoutLaunch launch;
    };
    // A test passes its own id on as the protocol, a visit passes its id as the planned session
    // and sets the flag.
    const Row rows[] = {
        {doNow("ramp"), {program, std::nullopt, "ramp", false, std::nullopt, std::nullopt}},
        {doVisit("v-1"), {program, "v-1", std::nullopt, true, std::nullopt, std::nullopt}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        // Both rows share one app, so the launch and the route are reset; otherwise the second row
        // could pass on what the first one left.
        app().setPendingLaunch(std::nullopt);
        app().setRoute(Route::plan);
        TestsModel tests;
        const TestsModel::Message earlier{"Anterior", MessageTone::neutral};
        // A start that succeeds has nothing to announce, so a message from before must survive it.
        tests.setMessage(earlier);
        runtime::syncWait(row.run(tests));
        EXPECT_EQ(app().pendingLaunch(), row.launch);
        EXPECT_EQ(app().route(), Route::workout);
        EXPECT_EQ(tests.message(), earlier) << "left as it was";
        EXPECT_TRUE(tests.busy().empty());
    }
    EXPECT_EQ(requestsTo("/api/v1/trainer/program"), 0u) << "the cached programs";
}

// Refused, failed or without a connection: the banner says why, nothing
// starts and the calendar is not pulled. A start shows the problem's title.
TEST_F(TestsModelTest, AnOperationThatCannotGoThroughSaysWhy)
{
    signedInBefore();
    server.route("GET", "/api/v1/trainer/program",
                 Reply::json(404, R"({"title":"No existe","detail":"Programa desconocido"})"));
    // Scheduling shows the problem's detail, unlike a start, so the two texts differ on purpose.
    server.route("POST", "/api/v1/metabolic/schedule",
                 Reply::json(422, R"({"title":"Unprocessable","detail":"Ya hay visitas programadas"})"));
    enum class Network { answers, closed, offline };
    struct Row {
        Network network;
        Operation run;
        std::string message;
    };
    const std::string noAnswer = "Sin conexión. Inténtalo de nuevo.";
    // The rows must stay grouped in this order: the server is not opened again after closing, nor
    // the network after going offline. A closed server gives the general text, while offline is
    // noticed beforehand and each kind of operation has its own hint.
    const Row rows[] = {
        {Network::answers, doNow("ramp"), "No existe"},
        {Network::answers, doVisit("v-1"), "No existe"},
        {Network::answers, scheduleMetabolic(day(1)), "Ya hay visitas programadas"},
        {Network::closed, doNow("ramp"), noAnswer},
        {Network::closed, doVisit("v-1"), noAnswer},
        {Network::closed, scheduleMetabolic(day(1)), noAnswer},
        {Network::offline, doNow("ramp"), "Sin descargar: conéctate una vez para bajar este test."},
        {Network::offline, doVisit("v-1"), "Sin descargar: conéctate una vez para bajar esta visita."},
        {Network::offline, scheduleMetabolic(day(1)), "Programar necesita conexión con TALDO."},
        {Network::offline, schedule("ramp", day(2)), "Programar necesita conexión con TALDO."},
    };
    app().setRoute(Route::plan);
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        if (row.network == Network::closed)
            server.close();
        if (row.network == Network::offline)
            setOnline(false);
        // Taken for each row, since only a pull caused by this operation matters.
        const auto calendars = requestsTo("/api/v1/planning/calendar");
        TestsModel tests;
        runtime::syncWait(row.run(tests));
        EXPECT_EQ(tests.message(), (TestsModel::Message{row.message, MessageTone::bad}));
        EXPECT_TRUE(tests.busy().empty());
        EXPECT_FALSE(app().pendingLaunch());
        EXPECT_EQ(app().route(), Route::plan);
        EXPECT_EQ(requestsTo("/api/v1/planning/calendar"), calendars);
    }
    // One request each from the start of the test and of the visit. With the server closed nothing
    // arrives, and offline nothing is sent, which is also why the calibration schedule stays at 0.
    EXPECT_EQ(requestsTo("/api/v1/trainer/program"), 2u) << "only while the server answered";
    EXPECT_EQ(requestsTo("/api/v1/metabolic/schedule"), 1u);
    EXPECT_EQ(requestsTo("/api/v1/calibration/schedule"), 0u);
}

TEST_F(TestsModelTest, ACardStaysBusyUntilItsOwnOperationEnds)
{
    signedInBefore();
    // The server keeps this request open until answerHeld, which holds the first operation in the
    // middle for as long as the test needs.
    server.route("POST", "/api/v1/calibration/schedule", Reply::held());
    core::TrainerProgram program;
    program.title = "CP";
    // With its program in the cache, the second operation can end while the first still waits for
    // the server.
    cache(sync::PullWorker::protocolProgramKey("cp", std::nullopt), program);
    TestsModel tests;
    auto scheduling = tests.schedule("ramp", day(2), app());
    // Makes sure the first request has arrived before the second operation starts, so that the two
    // really overlap.
    taldo::test::pumpUntil([&] { return server.heldCount() == 1; });
    runtime::syncWait(tests.doNow(protocol("cp", "bike"), app()));
    EXPECT_TRUE(tests.isBusy("ramp")) << "the other operation's end leaves this card busy";
    EXPECT_FALSE(tests.isBusy("cp"));
    EXPECT_EQ(requestsTo("/api/v1/calibration/schedule"), 1u);
    server.answerHeld(Reply::json(404, R"({"title":"Not Found","detail":"Protocolo desconocido"})"));
    runtime::syncWait(std::move(scheduling));
    // The mark is cleared after a refusal too, or the card would stay locked.
    EXPECT_FALSE(tests.isBusy("ramp"));
    EXPECT_EQ(tests.message()->text, "Protocolo desconocido");
}

// The tests and results screens draw their hints, chips and enabled commands
// from the connection: each change of it must reach them, not wait for the
// next load.
TEST_F(TestsModelTest, BothScreensFollowTheConnection)
{
    signedInBefore();
    // Starting offline makes the first step of the loop a real change; sending the current state
    // again might announce nothing.
    setOnline(false);
    TestsScreen tests;
    ResultsScreen results;
    // Not shown, so neither screen loads: every change they announce below
    // comes from the connection.
    tests.setApp(&app());
    results.setApp(&app());
    int testsChanges = 0;
    int resultsChanges = 0;
    QObject::connect(&tests, &TestsScreen::viewChanged, [&] { ++testsChanges; });
    QObject::connect(&results, &ResultsScreen::viewChanged, [&] { ++resultsChanges; });
    EXPECT_FALSE(tests.online());
    // Covers both directions, coming online and losing the connection.
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online);
        const int testsBefore = testsChanges;
        const int resultsBefore = resultsChanges;
        setOnline(online);
        // Each screen has a count of its own, so one that announces the change cannot cover for
        // the other.
        taldo::test::pumpUntil([&] { return testsChanges > testsBefore && resultsChanges > resultsBefore; });
        EXPECT_EQ(tests.online(), online);
    }
}

} // namespace
} // namespace taldo::app::test
