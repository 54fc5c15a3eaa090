/*
 * Runs whole pulls against the loopback platform and checks three things together: the counts and
 * error lines in the result, the keys written to the cache, and the lastPull stamps that decide
 * what a later pull asks for again. The cases then vary the age of the stamps, an identity that is
 * refused, a stop in the middle and a worker without a rides table.
 */
#include "PullFixture.h"

#include "api/models/TrainerRideDetailOut.h"
#include "core/support/RecordCoding.h"

namespace taldo::sync::testing {
namespace {

using PullAllTest = PullFixture;

TEST_F(PullAllTest, FillsThePartitionAndStampsEveryResource)
{
    const PullResult result = pullAll();
    // Three sessions, three programs (s1, s2 and p1) and 42 days. The unstructured s3 and the
    // running protocol p2 get no program, and the road is not counted among them.
    EXPECT_EQ(result, (PullResult{3, 3, 42, 0, {}}));
    EXPECT_EQ(await(cache.keys("")),
              (std::vector<std::string>{"calendar.2024-01-01.2024-02-11", "me", "metabolic", "profile",
                                        "program.protocol.p1.250", "program.s1.250", "program.s2.250",
                                        "programSource.s1", "programSource.s2", "protocols", "thresholds",
                                        "trainer.road", "trainer.sessions", "zones"}));
    for (auto resource : PullWorker::resources)
        EXPECT_EQ(stamp(std::string(resource)), clock.wall()) << resource;

    // A second pull the next hour asks for no program, protocol or metabolic profile.
    clock.advance(1h);
    EXPECT_EQ(pullAll(), (PullResult{3, 0, 42, 0, {}}));
    // The first pull made four program requests: s1, s2, p1 and the road.
    EXPECT_EQ(programQueries().size(), 5u); // one more: the road
    EXPECT_EQ(count("GET", "v1/calibration/protocols") + count("GET", "v1/metabolic"), 2u);
}

TEST_F(PullAllTest, ProtocolsAndMetabolicGoStaleTogetherAfterADay)
{
    const auto pulledProtocols = [this] { return count("GET", "v1/metabolic"); };
    pullAll();
    // One second short of a day: both stamps are 86399 s old and nothing is asked again. Below, an
    // age of exactly 86400 s already counts as stale.
    clock.advance(86399s);
    await(settings.set("lastPull.metabolic", clock.wall() - 86399.0));
    pullAll();
    EXPECT_EQ(pulledProtocols(), 1u);
    await(settings.set("lastPull.metabolic", clock.wall() - 86400.0));
    pullAll();
    EXPECT_EQ(pulledProtocols(), 2u);
    EXPECT_EQ(count("GET", "v1/calibration/protocols"), 2u); // both, whichever is stale

    await(settings.set("lastPull.protocols", std::string("yesterday"))); // unreadable: absent
    pullAll();
    EXPECT_EQ(pulledProtocols(), 3u);
    // The stamp lies an hour ahead, so its age is negative and below the limit.
    await(settings.set("lastPull.protocols", clock.wall() + 3600.0)); // clock set back: not stale
    await(settings.set("lastPull.metabolic", clock.wall()));
    pullAll();
    EXPECT_EQ(pulledProtocols(), 3u);

    // Without settings every pull asks and nothing is stamped.
    const PullWorker unstamped(client, cache, library, std::nullopt, auth.get(), clock);
    // Removes the stamps of the earlier pulls, so that any found afterwards could only come from
    // this worker. Its two pulls take the count from 3 to 5.
    sql("DELETE FROM setting");
    await(unstamped.pullAll("2024-01-01", "2024-01-07"));
    await(unstamped.pullAll("2024-01-01", "2024-01-07"));
    EXPECT_EQ(pulledProtocols(), 5u);
    for (auto resource : PullWorker::resources)
        EXPECT_EQ(stamp(std::string(resource)), std::nullopt) << resource;
}

TEST_F(PullAllTest, AFailedIdentityEndsThePullWithOneLine)
{
    server.route("GET", api("v1/me"), Reply::json(401, R"({"title":"Unauthorized","detail":"jwt expired"})"));
    EXPECT_EQ(pullAll(), (PullResult{0, 0, 0, 0, {"identity: Problem(401 Unauthorized: jwt expired)"}}));
    // Identity is asked for first. A single request shows that it was not repeated and that no
    // other resource was tried after it.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(PullAllTest, AStopDuringTheSessionsSkipsTheCalendarAndTheRides)
{
    std::stop_source stop;
    // The stop is requested while the sessions request is still being answered, so it arrives in
    // the middle of a step and not between two.
    server.route("GET", api("v1/trainer/sessions"), [&](const auto &) {
        stop.request_stop();
        return ok(sessions);
    });
    const auto result = await(worker.pullAll("2024-01-01", "2024-02-11", stop.get_token()));
    EXPECT_EQ(result.calendarDays, 0);
    EXPECT_EQ(count("GET", "v1/planning/calendar") + count("GET", "v1/trainer/rides"), 0u);
    EXPECT_EQ(result.errors, std::vector<std::string>{}); // the aborted request leaves no line
}

TEST_F(PullAllTest, TheRidesStepNeedsARidesTableAndFolder)
{
    const PullWorker withoutRides(client, cache, library, settings, auth.get(), clock);
    EXPECT_EQ(await(withoutRides.pullRides()), PullResult{});
    EXPECT_EQ(count("GET", "v1/trainer/rides"), 0u);
    EXPECT_EQ(stamp("rides"), std::nullopt);

    // One line from the mirror keeps the earlier stamp.
    EXPECT_EQ(await(worker.pullRides()), PullResult{});
    const auto stamped = stamp("rides");
    ASSERT_TRUE(stamped);
    api::TrainerRideOut entry;
    entry.id = "srv-1";
    entry.kind = "free";
    entry.on = "2024-01-01";
    entry.start_time = "2023-12-31T10:00:00Z";
    server.route("GET", api("v1/trainer/rides"), ok(api::TrainerRidesOut{{entry}}));
    // The list arrives but the ride's detail fails. The step ends with one error line, and its
    // stamp must not move.
    server.route("GET", api("v1/trainer/rides/srv-1"), Reply::json(500, R"({"title":"Oops"})"));
    // Without this hour a new stamp would equal the old one and the last check would prove
    // nothing.
    clock.advance(1h);
    EXPECT_EQ(await(worker.pullRides()), (PullResult{0, 0, 0, 0, {"ride srv-1: Problem(500 Oops)"}}));
    EXPECT_EQ(stamp("rides"), stamped);
}

} // namespace
} // namespace taldo::sync::testing
