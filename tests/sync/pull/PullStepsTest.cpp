/*
 * Runs the session, protocol and calendar pulls of `worker` against a scripted server and checks
 * them by the returned PullResult, the rows left in the cache and the stamps left in the settings.
 * The scripted answers (`sessions`, `protocols`, `programFaults` and the routes) change between
 * pulls, so later steps of a test build on the rows, stamps and recorded queries of earlier ones.
 * A PullResult starts with the sessions and the programs, has the calendar days third and the
 * error lines last. Tests that expect an FTP in queries or keys set it up with pullIdentity first.
 */
#include "PullFixture.h"

#include "core/program/ProgramRoad.h"
#include "core/program/RoadResolver.h"
#include "core/support/RecordCoding.h"
#include "sync/SessionFingerprint.h"

namespace taldo::sync::testing {
namespace {

using PullStepsTest = PullFixture;

// The recorded queries add up over the four pulls: four in the first, one in the second, two in
// the third. That puts the first query of the fourth pull at index 7.
TEST_F(PullStepsTest, SessionsFetchOnlyMissingOrChangedPrograms)
{
    // Brings the thresholds into the cache. Without them the queries carry no ftp_w and the keys
    // end in .none, as in the tests below that skip this call.
    await(worker.pullIdentity());
    auto result = await(worker.pullSessionsAndPrograms(false));
    EXPECT_EQ(result, (PullResult{3, 3, 0, 0, {}})); // s1, s2 and the bike protocol p1
    // The empty query is the road request, which names neither a session nor a protocol.
    EXPECT_EQ(programQueries(), (std::vector<std::string>{"planned_id=s1&ftp_w=250", "planned_id=s2&ftp_w=250",
                                                          "protocol_id=p1&ftp_w=250", ""}));
    EXPECT_EQ(cached<core::TrainerProgram>("program.s1.250")->title, "program s1");
    EXPECT_EQ(cached<SessionFingerprint>("programSource.s2"), SessionFingerprint::of(sessions.items[1]));
    EXPECT_EQ(cached<core::TrainerProgram>("program.protocol.p1.250")->title, "program p1");
    EXPECT_EQ(cached<core::CachedRoad>(std::string(core::RoadResolver::cacheKey))->road_missing, "weight");
    EXPECT_EQ(cached<api::TrainerSessionsOut>("trainer.sessions"), sessions);
    EXPECT_TRUE(stamp("trainer.sessions") && stamp("programs") && stamp("protocols"));

    // Nothing changed: no program is asked for again; only the road is.
    clock.advance(10s);
    result = await(worker.pullSessionsAndPrograms(false));
    // The second count is of programs downloaded, not of programs still valid in the cache.
    EXPECT_EQ(result, (PullResult{3, 0, 0, 0, {}}));
    EXPECT_EQ(programQueries().size(), 5u);
    // The stamp moves on with the clock although no program was downloaded: it marks a completed
    // check.
    EXPECT_EQ(stamp("programs"), clock.wall());

    // A new done state changes nothing; a new name does.
    sessions.items[0].done_activity_id = "a-1";
    sessions.items[1].name = "Umbral renombrado";
    await(worker.pullSessionsAndPrograms(false));
    const auto queries = programQueries();
    EXPECT_EQ(std::vector<std::string>(queries.begin() + 5, queries.end()),
              (std::vector<std::string>{"planned_id=s2&ftp_w=250", ""}));

    // A fingerprint that no longer reads (no "source") is rewritten whole.
    sql("UPDATE cache SET value = CAST('{\"date\":\"2024-01-01\",\"key\":false}' AS BLOB) WHERE key = 'programSource.s1'");
    // program.s1.250 is still cached here, so an unreadable fingerprint alone is enough to fetch
    // the program again.
    await(worker.pullSessionsAndPrograms(false));
    EXPECT_EQ(programQueries()[7], "planned_id=s1&ftp_w=250");
    EXPECT_EQ(cached<SessionFingerprint>("programSource.s1"), SessionFingerprint::of(sessions.items[0]));
}

// The cache key holds the FTP in whole watts while the query sends it unrounded. So 250.2 and
// 249.9 share program.s1.250, and 251 opens a new key.
TEST_F(PullStepsTest, TheFTPComponentDecidesWhichProgramsAreFetchedAgain)
{
    // Keeps the session queries apart from the road query, which comes with each of these pulls
    // and would blur the counts.
    const auto sessionQueries = [this] {
        std::vector<std::string> out;
        for (const auto &q : programQueries())
            if (q.starts_with("planned_id"))
                out.push_back(q);
        return out;
    };
    setFTP(250.2);
    await(worker.pullIdentity());
    await(worker.pullSessionsAndPrograms(false));
    setFTP(249.9); // still 250 in whole watts
    // The program step takes the FTP from the cached thresholds, so a new value has to pass
    // through an identity pull first.
    await(worker.pullIdentity());
    await(worker.pullSessionsAndPrograms(false));
    EXPECT_EQ(sessionQueries(), (std::vector<std::string>{"planned_id=s1&ftp_w=250.2", "planned_id=s2&ftp_w=250.2"}));

    setFTP(251);
    await(worker.pullIdentity());
    await(worker.pullSessionsAndPrograms(false));
    // Two from the first pull, none from the second, two for 251.
    EXPECT_EQ(sessionQueries().size(), 4u);
    EXPECT_TRUE(cached<core::TrainerProgram>("program.s1.251"));
    EXPECT_TRUE(cached<core::TrainerProgram>("program.s1.250")); // the old entry stays

    setFTP(std::nullopt);
    await(worker.pullIdentity());
    await(worker.pullSessionsAndPrograms(false));
    // With no FTP the parameter is left out of the query, not sent empty.
    EXPECT_EQ(sessionQueries().back(), "planned_id=s2");
    EXPECT_TRUE(cached<core::TrainerProgram>("program.s2.none"));
    EXPECT_TRUE(cached<core::TrainerProgram>("program.protocol.p1.none"));
}

// A 404 for s1 beside two stored programs still leaves a stamp; a pass where s1, s2 and p1 all
// fail, two of them with 500, leaves none. In both, the programs after a failed one are still
// asked for.
TEST_F(PullStepsTest, ProgramFailuresBecomeLinesAndDecideTheStamp)
{
    programFaults["s1"] = Reply::json(404, R"({"title":"Not Found"})");
    auto result = await(worker.pullSessionsAndPrograms(false));
    EXPECT_EQ(result.programs, 2);
    EXPECT_EQ(result.errors, std::vector<std::string>{"program s1: Problem(404 Not Found)"});
    EXPECT_TRUE(stamp("programs"));
    EXPECT_FALSE(cached<core::TrainerProgram>("program.s1.none"));

    // Stamps live in the setting table, so the one from the first pull must go or the check for a
    // missing stamp below would fail. Emptying the cache makes s2 and p1 due again; otherwise
    // their faults would not be met.
    sql("DELETE FROM setting");
    sql("DELETE FROM cache");
    programFaults["s2"] = programFaults["p1"] = Reply::json(500, R"({"title":"Oops"})");
    result = await(worker.pullSessionsAndPrograms(false));
    EXPECT_EQ(result.programs, 0);
    EXPECT_EQ(result.errors, (std::vector<std::string>{"program s1: Problem(404 Not Found)",
                                                       "program s2: Problem(500 Oops)",
                                                       "program protocol p1: Problem(500 Oops)"}));
    EXPECT_EQ(stamp("programs"), std::nullopt);
    // The session list has its own stamp, which does not depend on how its programs fared.
    EXPECT_TRUE(stamp("trainer.sessions"));

    // A refused write of one program is a line of its own.
    programFaults.clear();
    // The program and its fingerprint are separate rows, so one can be refused while the other is
    // stored. Such a half-stored program is not counted: the 2 below are s1 and p1.
    refuseWrites("cache", "programSource.s2");
    result = await(worker.pullSessionsAndPrograms(false));
    EXPECT_EQ(result.programs, 2);
    // Ends the test here if there is no line, since errors[0] would then be out of range.
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_TRUE(result.errors[0].starts_with("program s2: ")) << result.errors[0];
    EXPECT_TRUE(cached<core::TrainerProgram>("program.s2.none")); // the program stays, without its fingerprint
}

// A failed list and an empty list differ: after the 502 not even the protocols or the road are
// requested, while an empty list is stored, stamped and followed by both.
TEST_F(PullStepsTest, WithoutSessionsOnlyTheProtocolsAndTheRoadAreAskedFor)
{
    // The reply has no title of its own, so the error line shows the standard phrase for 502.
    server.route("GET", api("v1/trainer/sessions"), Reply::json(502, {}));
    EXPECT_EQ(await(worker.pullSessionsAndPrograms(false)),
              (PullResult{0, 0, 0, 0, {"trainer.sessions: Problem(502 Bad Gateway)"}}));
    EXPECT_EQ(programQueries().size(), 0u);
    EXPECT_EQ(stamp("trainer.sessions"), std::nullopt);

    sessions.items.clear();
    // The handler reads `sessions` when a request arrives, so it serves the list as emptied above.
    server.route("GET", api("v1/trainer/sessions"), [this](const auto &) { return ok(sessions); });
    EXPECT_EQ(await(worker.pullSessionsAndPrograms(false)), (PullResult{0, 1, 0, 0, {}}));
    EXPECT_EQ(programQueries(), (std::vector<std::string>{"protocol_id=p1", ""}));
    EXPECT_EQ(cached<api::TrainerSessionsOut>("trainer.sessions")->items.size(), 0u);
    EXPECT_TRUE(stamp("programs"));
}

TEST_F(PullStepsTest, AStopEndsTheSessionsWithoutCountingOrStamping)
{
    sessions.items.push_back(session("s4"));
    std::stop_source stop;
    // Keeps the request for s2 open, so that the stop arrives while it is under way.
    programFaults["s2"] = Reply::held();
    auto pulling = worker.pullSessionsAndPrograms(false, stop.get_token());
    // Without this wait the stop could come before s1 was stored or s2 was asked for, and the
    // checks below would depend on timing.
    server.waitForRequests(3); // sessions, s1, s2
    stop.request_stop();
    const PullResult result = await(std::move(pulling));
    EXPECT_EQ(result, (PullResult{4, 0, 0, 0, {}})); // s2's aborted request leaves no line
    // s1 was stored before the stop and stays, although the result counts no program.
    EXPECT_TRUE(cached<core::TrainerProgram>("program.s1.none"));
    EXPECT_EQ(programQueries().size(), 2u); // neither s4, nor protocols, nor road
    EXPECT_EQ(stamp("programs"), std::nullopt);
    server.closeHeld();
}

// Of the four protocols only p1 leads to a request: the sport is compared with case, which rules
// out "Bike", p4 is a run, and p3 already has a program under the key for no FTP.
TEST_F(PullStepsTest, ProtocolProgramsUseTheCachedCatalogueAndOnlyBikeTests)
{
    protocols.items = {protocol("p1", "bike"), protocol("p2", "Bike"), protocol("p3", "bike"), protocol("p4", "run")};
    programFaults["p1"] = Reply::json(404, R"({"title":"Not Found"})");
    await(cache.put("program.protocol.p3.none", program("cached")));
    // Written straight to the cache, so the catalogue has no stamp; the pull below uses it without
    // asking the server and adds none.
    await(cache.put("protocols", protocols));
    clock.advance(1000h); // a catalogue of any age serves
    sessions.items.clear();
    const auto result = await(worker.pullSessionsAndPrograms(false));
    EXPECT_EQ(result.programs, 0);
    EXPECT_EQ(result.errors, std::vector<std::string>{"program protocol p1: Problem(404 Not Found)"});
    EXPECT_EQ(count("GET", "v1/calibration/protocols"), 0u);
    EXPECT_EQ(stamp("protocols"), std::nullopt);
    EXPECT_EQ(programQueries(), (std::vector<std::string>{"protocol_id=p1", ""}));

    // With force every bike protocol is asked for again, the catalogue too.
    programFaults.clear();
    // p1 and p3. Force also overrides p3's cached program, whose title changes from "cached" to
    // "program p3".
    EXPECT_EQ(await(worker.pullSessionsAndPrograms(true)).programs, 2);
    EXPECT_EQ(count("GET", "v1/calibration/protocols"), 1u);
    EXPECT_EQ(cached<core::TrainerProgram>("program.protocol.p3.none")->title, "program p3");
}

// One call fetches both the catalogue and the metabolic record. Either may fail without keeping
// the other from being requested, and the error lines keep the order protocols, metabolic.
TEST_F(PullStepsTest, ProtocolsAndMetabolicFailApart)
{
    server.route("GET", api("v1/calibration/protocols"), Reply::json(500, R"({"title":"Oops"})"));
    EXPECT_EQ(await(worker.pullProtocols()), (PullResult{0, 0, 0, 0, {"protocols: Problem(500 Oops)"}}));
    EXPECT_TRUE(cached<api::MetabolicOut>("metabolic"));
    EXPECT_TRUE(stamp("metabolic"));
    EXPECT_EQ(stamp("protocols"), std::nullopt);

    server.route("GET", api("v1/calibration/protocols"), ok(protocols));
    server.route("GET", api("v1/metabolic"), Reply::json(503, R"({"title":"Busy"})"));
    // This time the catalogue arrives but its row is refused, which gives a line with the same
    // prefix as a failed request.
    refuseWrites("cache", "protocols");
    const auto result = await(worker.pullProtocols());
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_TRUE(result.errors[0].starts_with("protocols: ")) << result.errors[0];
    EXPECT_EQ(result.errors[1], "metabolic: Problem(503 Busy)");
}

TEST_F(PullStepsTest, CalendarCountsItsDaysEvenWhenItsStoreFails)
{
    // Both ends of the range count: 31 days of May and 11 of June make 42.
    EXPECT_EQ(await(worker.pullCalendar("2024-05-01", "2024-06-11")), (PullResult{0, 0, 42, 0, {}}));
    EXPECT_EQ(server.requests().back().query(), "from=2024-05-01&to=2024-06-11");
    EXPECT_EQ(cached<api::PlanCalendar>("calendar.2024-05-01.2024-06-11")->days.size(), 42u);
    EXPECT_TRUE(stamp("calendar"));

    // Removes the stamp of the successful pull, so that the check below can show that a refused
    // row adds none.
    sql("DELETE FROM setting");
    refuseWrites("cache", "calendar.2024-05-01.2024-06-11");
    const auto result = await(worker.pullCalendar("2024-05-01", "2024-06-11"));
    EXPECT_EQ(result.calendarDays, 42);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_TRUE(result.errors[0].starts_with("calendar: ")) << result.errors[0];
    EXPECT_EQ(stamp("calendar"), std::nullopt);

    // A dropped connection has no HTTP status and is reported as a Problem with status 0. With no
    // answer there are no days to count.
    server.route("GET", api("v1/planning/calendar"), Reply::resetting(Reply::Reset::afterReading));
    const auto failed = await(worker.pullCalendar("2024-05-01", "2024-06-11"));
    EXPECT_EQ(failed.calendarDays, 0);
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_TRUE(failed.errors[0].starts_with("calendar: Problem(0 Network error")) << failed.errors[0];
}

TEST_F(PullStepsTest, ARoadAnswerWithNothingLeavesTheCachedRoad)
{
    sessions.items.clear();
    core::CachedRoad earlier;
    earlier.road_missing = "earlier";
    await(cache.put(std::string(core::RoadResolver::cacheKey), earlier));
    // Faults are keyed by session or protocol id; the empty key stands for the road request. This
    // answer is a success that is neither an error nor a reason to replace the stored road.
    programFaults[""] = ok(program("no road"));
    EXPECT_EQ(await(worker.pullSessionsAndPrograms(false)).errors, std::vector<std::string>{});
    EXPECT_EQ(cached<core::CachedRoad>(std::string(core::RoadResolver::cacheKey)), earlier);

    programFaults[""] = Reply::json(500, R"({"title":"Oops"})");
    EXPECT_EQ(await(worker.pullSessionsAndPrograms(false)).errors,
              std::vector<std::string>{"road: Problem(500 Oops)"});
}

} // namespace
} // namespace taldo::sync::testing
