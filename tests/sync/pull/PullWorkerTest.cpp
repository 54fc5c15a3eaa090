/*
 * Checks the parts of PullWorker that other pulls build on: the cache and stamp keys, the FTP read
 * from the cached thresholds, and pullIdentity. The identity pull goes through me, profile, zones
 * and thresholds, storing and stamping each record as it arrives, so a failure midway leaves the
 * earlier ones in place. It also works on the shared auth session, where success clears a lock and
 * an account problem sets one.
 */
#include "PullFixture.h"

#include "core/support/RecordCoding.h"
#include "support/FailureOf.h"
#include "support/LogCapture.h"

#include <cmath>
#include <limits>

namespace taldo::sync::testing {
namespace {

// Halves round up, so 250.5 gives 251. Whether there is a usable FTP is decided before rounding:
// 0.4 is positive and gives 0, while 0 itself, negative values, NaN and infinity give none.
TEST(PullWorkerKeys, ProgramKeysRoundTheFTPToWholeWatts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::optional<double>, std::string>> rows{
        {250.5, "program.s1.251"}, {250.49, "program.s1.250"}, {249.5, "program.s1.250"}, {0.4, "program.s1.0"},
        {std::nullopt, "program.s1.none"}, {0, "program.s1.none"}, {-12, "program.s1.none"},
        {nan, "program.s1.none"}, {inf, "program.s1.none"}};
    for (const auto &[ftp, key] : rows)
        EXPECT_EQ(PullWorker::programKey("s1", ftp), key) << key;
    EXPECT_EQ(PullWorker::protocolProgramKey("p9", 300), "program.protocol.p9.300");
    EXPECT_EQ(PullWorker::calendarKey("2024-05-01", "2024-06-09"), "calendar.2024-05-01.2024-06-09");
    EXPECT_EQ(PullWorker::stampKey("protocols"), "lastPull.protocols");
}

using PullWorkerTest = PullFixture;

// The bike entry wins wherever it stands in the list, and the run entry serves when there is no
// bike entry. A bike entry without a value gives no FTP; it does not fall back to run. Other
// metrics are passed over.
TEST_F(PullWorkerTest, CachedFTPPrefersTheBikeEntryAndNeedsItsValueInForce)
{
    const std::vector<std::pair<std::vector<api::ThresholdEntry>, std::optional<double>>> rows{
        {{threshold("ftp", "run", 300), threshold("ftp", "bike", 250)}, 250},
        {{threshold("ftp", "run", 300)}, 300},
        {{threshold("ftp", "bike", std::nullopt), threshold("ftp", "run", 300)}, std::nullopt},
        {{threshold("lthr", "bike", 170)}, std::nullopt}};
    EXPECT_EQ(await(worker.cachedFTP()), std::nullopt); // no row
    for (const auto &[items, ftp] : rows) {
        await(cache.put("thresholds", thresholds(items)));
        EXPECT_EQ(await(worker.cachedFTP()), ftp);
    }
    // Thresholds that no longer decode read as no FTP instead of raising an error.
    sql("UPDATE cache SET value = CAST('{\"items\":3}' AS BLOB) WHERE key = 'thresholds'");
    EXPECT_EQ(await(worker.cachedFTP()), std::nullopt);
}

TEST_F(PullWorkerTest, IdentityStoresAndStampsEachRecordAndClearsTheLock)
{
    // Starts from a lock, so that the signed-in state below can only come from the pull clearing
    // it.
    auth->markLocked(403);
    await(worker.pullIdentity());
    EXPECT_EQ(auth->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));
    for (const char *key : {"me", "profile", "zones", "thresholds"}) {
        EXPECT_TRUE(await(cache.get<api::JSONValue>(key))) << key;
        EXPECT_EQ(stamp(key), clock.wall()) << key;
    }
    EXPECT_EQ(cached<api::Me>("me")->athlete_id, "ath-1");
    EXPECT_EQ(await(worker.cachedFTP()), 250);
    // Bearer of the signed-in session on every request.
    for (const auto &r : server.requests())
        EXPECT_EQ(r.header("authorization"), QByteArray("Bearer at-0"));
}

// The 403 on the second record sets the lock and reaches the caller as the same Problem. The
// record before it keeps its stamp, and the two after it are not requested.
TEST_F(PullWorkerTest, AnAccountProblemLocksAndEndsTheIdentity)
{
    server.route("GET", api("v1/profile"), Reply::json(403, R"({"title":"Forbidden","detail":"suspendida"})"));
    const auto problem = test::failureOf<api::Problem>(worker.pullIdentity());
    EXPECT_EQ(problem, api::Problem(403, "Forbidden", "suspendida"));
    EXPECT_EQ(auth->state(), AuthState(Locked{403}));
    EXPECT_TRUE(stamp("me"));
    EXPECT_EQ(count("GET", "v1/profile/zones") + count("GET", "v1/thresholds"), 0u);

    // A 401 is passed on as it is: nothing stored, the lock left alone.
    server.route("GET", api("v1/me"), Reply::json(401, R"({"title":"Unauthorized"})"));
    // Empties the cache of the first attempt, so that the empty key list below speaks for the 401
    // alone.
    sql("DELETE FROM cache");
    EXPECT_EQ(test::failureOf<api::Problem>(worker.pullIdentity()).status, 401);
    EXPECT_EQ(auth->state(), AuthState(Locked{403}));
    EXPECT_EQ(await(cache.keys("")), std::vector<std::string>{});
}

// A worker built with a null auth session neither clears the lock after success nor sets one after
// a 403. Both directions are tried, since each alone would miss the other.
TEST_F(PullWorkerTest, WithoutAnAuthSessionTheLockIsNeverTouched)
{
    const PullWorker alone(client, cache, library, settings, nullptr, clock);
    auth->markLocked(402);
    await(alone.pullIdentity());
    EXPECT_EQ(auth->state(), AuthState(Locked{402}));
    server.route("GET", api("v1/thresholds"), Reply::json(403, "{}"));
    auth->clearLocked();
    test::failureOf<api::Problem>(alone.pullIdentity());
    EXPECT_EQ(auth->state(), AuthState(SignedIn{"u-1", "ana@example.org"}));
}

// A record whose cache write is refused gets no stamp. When only the stamp is refused, the record
// stays stored. Neither raises an error or keeps the later thresholds from being stored and
// stamped.
TEST_F(PullWorkerTest, FailedWritesAreOnlyLogged)
{
    refuseWrites("cache", "zones");
    refuseWrites("setting", "lastPull.profile");
    test::LogCapture log;
    await(worker.pullIdentity());
    EXPECT_EQ(stamp("profile"), std::nullopt);
    EXPECT_EQ(stamp("zones"), std::nullopt);
    EXPECT_TRUE(stamp("thresholds"));
    // The messages follow the pull order, profile before zones, with the names and the error texts
    // masked.
    EXPECT_EQ(log.messages("pull"), (std::vector<std::string>{"lastPull.<private> write failed: <private>",
                                                              "cache write <private> failed: <private>"}));

    // Without settings nothing is stamped at all.
    sql("DELETE FROM setting");
    const PullWorker unstamped(client, cache, library, std::nullopt, auth.get(), clock);
    await(unstamped.pullIdentity());
    // me, profile and thresholds: doing without stamps does not stop the records from being
    // cached.
    EXPECT_EQ(await(cache.keys("")).size(), 3u); // zones still refused
    for (auto resource : PullWorker::resources)
        EXPECT_EQ(stamp(std::string(resource)), std::nullopt);
}

} // namespace
} // namespace taldo::sync::testing
