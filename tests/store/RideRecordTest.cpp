/*
 * Checks how a ride is turned into a SQLite row and into JSON text, and how it is read back. The
 * database tests write through RideRepository into an in-memory database and then look from two
 * sides: the raw column text shows the stored form, and a decoded record is compared with the one
 * written. The other tests run the JSON coders and the enum texts without a database. Raw SQL
 * updates plant column values that decoding has to reject.
 */
#include "store/RideRepository.h"

#include "Await.h"
#include "RideFixtures.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

namespace taldo::store {
namespace {

using namespace testing;

// Reads just one row and asks for no order, so it suits tests that store a single ride. A blob is
// shown by its length, "BLOB16" for a uuid, and an empty table gives an empty map, on which at()
// throws.
std::map<std::string, std::string> storedColumns(const Database &db)
{
    return db.writer()->read([](SQLite::Database &c) {
        std::map<std::string, std::string> out;
        SQLite::Statement s(c, "SELECT * FROM ride");
        if (!s.executeStep())
            return out;
        for (int i = 0; i < s.getColumnCount(); ++i) {
            const auto col = s.getColumn(i);
            out[s.getColumnName(i)] = col.isNull() ? "NULL" : col.isBlob() ? "BLOB" + std::to_string(col.getBytes())
                                                                              : col.getString();
        }
        return out;
    });
}

TEST(RideRecord, EmptyRecordWritesNullsAndEmptyLists)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    auto ride = newRide(*core::Uuid::parse("00000000-0000-0000-0000-000000000001"));
    // newRide fills in a default player state, so it has to be cleared here for the column to
    // become NULL.
    ride.playerState.reset();
    ride.program.title = "Subida a/b";
    await(repo.upsert(ride));
    const auto cols = storedColumns(db);
    for (const char *name : {"ftpUsedW", "startedAtMs", "playerState", "fitPath", "activityId", "uploadedAt",
                             "discardAfter", "summary"})
        EXPECT_EQ(cols.at(name), "NULL") << name;
    for (const char *name : {"devices", "laps", "pauses", "overlay", "sourceEvents"})
        EXPECT_EQ(cols.at(name), "[]") << name;
    EXPECT_EQ(cols.at("id"), "BLOB16");
    // The slash must be stored as it is; a coder that escaped it would break this match.
    EXPECT_NE(cols.at("program").find("\"title\":\"Subida a/b\""), std::string::npos);
    EXPECT_EQ(await(repo.get(ride.id)), ride);

    // A round trip would also pass if writing and reading shared the same wrong byte order, so the
    // hex text pins the bytes themselves.
    const auto idBytes = db.writer()->read([](SQLite::Database &c) { return c.execAndGet("SELECT hex(id) FROM ride").getString(); });
    EXPECT_EQ(idBytes, "00000000000000000000000000000001");
}

TEST(RideRecord, FullRecordRoundTrips)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    auto ride = newRide(core::Uuid::random(), RideState::savedLocal, 12.5);
    ride.ftpUsedW = 250.5;
    ride.devices = {core::FitDevice{"Rodillo T2", "trainer", std::string("Acme"), std::nullopt}};
    ride.startedAtMs = 1'700'000'000'000;
    ride.laps = {core::FitLap{1, 2, 3, core::LapTrigger::time}};
    ride.pauses = {core::Pause{10, 20}};
    ride.overlay = {OverlayEvent{500, "skip", 3, std::nullopt}, OverlayEvent{600, "intensity", 1, 105.0}};
    ride.sampleCount = 3600;
    ride.fitPath = "/x/y.fit";
    ride.activityId = "act-9";
    ride.uploadedAt = core::Instant{1.25};
    ride.discardAfter = core::Instant::fromUnixSeconds(0);
    ride.summary = RideSummary{60, 200.0, std::nullopt, 90.0, 12.0, {StepAverage{0, 180.0, 200, 95.0}}, {10, 50}, 1234.5};
    ride.sourceEvents = {core::FitSourceEvent{5, "power_2", core::FitSourceEvent::Why::disconnected}};
    await(repo.upsert(ride));
    EXPECT_EQ(await(repo.get(ride.id)), ride);
    const auto cols = storedColumns(db);
    EXPECT_EQ(cols.at("pauses"), "[[10,20]]");
    // Keys come out in alphabetical order, the skip event has no "value" key because its value is
    // unset, and 105.0 is written as 105.
    EXPECT_EQ(cols.at("overlay"), R"([{"kind":"skip","step":3,"t":500},{"kind":"intensity","step":1,"t":600,"value":105}])");
    // An Instant is stored as seconds counted from the start of 2001, so Unix second 0 lies
    // 978307200 seconds before its zero. The 12.5 below is stored unchanged.
    EXPECT_EQ(cols.at("discardAfter"), "-978307200.0");
    EXPECT_EQ(cols.at("updatedAt"), "12.5");
}

TEST(RideRecord, JsonForms)
{
    EXPECT_EQ(core::json::encodeText(OverlayEvent{500, "skip", 3, std::nullopt}), R"({"kind":"skip","step":3,"t":500})");
    RideSummary summary;
    summary.elapsed_s = 60;
    // Unset optional fields are left out, but empty lists are still written. Decoding depends on
    // that: the next check drops "timeInZones_s" and must throw.
    EXPECT_EQ(core::json::encodeText(summary), R"({"elapsed_s":60,"stepAverages":[],"timeInZones_s":[]})");
    EXPECT_THROW(core::json::decodeText<RideSummary>(R"({"elapsed_s":60,"stepAverages":[]})"), core::json::DecodeError);
    // An explicit null reads as unset, and so does the absent "value"; the unknown key "extra" is
    // ignored.
    EXPECT_EQ(core::json::decodeText<OverlayEvent>(R"({"kind":"x","t":1,"step":null,"extra":2})"), (OverlayEvent{1, "x", std::nullopt, std::nullopt}));
}

TEST(RideRecord, StatesAndActivity)
{
    std::vector<std::string> texts;
    std::vector<std::string> active;
    for (auto s : allRideStates) {
        texts.emplace_back(core::toString(s));
        if (isActive(s))
            active.emplace_back(core::toString(s));
    }
    // Pins both the texts and the order of allRideStates, so renaming, adding or moving a state
    // shows up here.
    EXPECT_EQ(texts, (std::vector<std::string>{"idle", "preparing", "ready", "running", "paused", "finishing", "savedLocal",
                                               "syncPending", "synced", "aborted"}));
    EXPECT_EQ(active, (std::vector<std::string>{"preparing", "ready", "running", "paused", "finishing"}));
    // Parsing is case-sensitive: "Running" is no state although "running" is.
    EXPECT_EQ(core::parseEnum<RideState>("Running"), std::nullopt);
    EXPECT_EQ(core::parseEnum<ControlMode>("resistance"), ControlMode::resistance);
}

TEST(RideRecord, UndecodableRowsFail)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    const auto ride = newRide(uuidFrom(1));
    await(repo.upsert(ride));
    db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE ride SET state = 'flying'"); });
    EXPECT_THROW(await(repo.get(ride.id)), RowDecodeError);
    // Puts the state right again, so that the cut-off laps text is the only cause of the second
    // failure.
    db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE ride SET state = 'ready', laps = '{'"); });
    EXPECT_THROW(await(repo.get(ride.id)), RowDecodeError);
    // NULL is a valid player state, so once laps is repaired the row decodes again.
    db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE ride SET laps = '[]', playerState = NULL"); });
    EXPECT_EQ(await(repo.get(ride.id))->playerState, std::nullopt);
}

TEST(RideRecord, NonFiniteNumberFailsTheWriteAndKeepsTheRow)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    auto ride = newRide(uuidFrom(1));
    await(repo.upsert(ride));
    auto bad = ride;
    // JSON has no form for NaN, so encoding must fail, and it must do so without touching the row
    // stored before.
    bad.overlay = {OverlayEvent{1, "grade", 0, std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_THROW(await(repo.upsert(bad)), RowEncodeError);
    EXPECT_EQ(await(repo.get(ride.id)), ride);
}

} // namespace
} // namespace taldo::store
