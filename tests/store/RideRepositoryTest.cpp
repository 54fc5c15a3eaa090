/*
 * Checks how RideRepository stores rides and their sample chunks, and how SampleMerge brings
 * samples into time order. Each database test opens its own in-memory database, writes through the
 * repository and reads back through it, with raw SQL where a chunk must be damaged or oddly
 * written. A chunk is identified by ride id and sequence number, and when two samples share a time
 * the later one wins. The last two tests pass in the times a caller already holds, which lets the
 * read leave out whole chunks.
 */
#include "store/CacheRepository.h"
#include "core/support/RecordCoding.h"
#include "store/LibraryRepository.h"
#include "store/RideRepository.h"
#include "store/SettingsRepository.h"
#include "store/SampleMerge.h"

#include "Await.h"
#include "RideFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace taldo::store {
namespace {

using namespace testing;

std::vector<std::int64_t> times(const std::vector<core::FitSample> &samples)
{
    std::vector<std::int64_t> out;
    for (const auto &s : samples)
        out.push_back(s.t);
    return out;
}

// Stops the build, rather than failing a test, when one of these row types no longer meets the
// concept.
static_assert(sql::StoreRecord<RideChunkRow> && sql::StoreRecord<CacheRow> && sql::StoreRecord<SettingRow> &&
              sql::StoreRecord<LibraryRow>);

TEST(RideChunkRow, JsonForm)
{
    const RideChunkRow row{uuidFrom(1), 3, {sample(1000, 5)}};
    EXPECT_EQ(core::json::encodeText(row),
              R"({"rideId":"00000000-0000-0000-0000-000000000001","samples":[{"power_w":5,"t":1000}],"seq":3})");
    EXPECT_EQ(core::json::decodeText<RideChunkRow>(core::json::encodeText(row)), row);
}

TEST(SampleMerge, LaterListAndLaterSampleWin)
{
    // Time 3000 occurs three times, with power 1 and 2 in the first list and 4 in the second. The
    // later list wins, so 4 remains, and the result is sorted although the input is not.
    const auto merged = SampleMerge::merge({{sample(3000, 1), sample(1000, 1), sample(3000, 2)}, {sample(2000, 3), sample(3000, 4)}});
    EXPECT_EQ(times(merged), (std::vector<std::int64_t>{1000, 2000, 3000}));
    EXPECT_EQ(merged[2].power_w, 4);
    // The type is spelled out so that the call takes a list of lists, here an empty one.
    EXPECT_TRUE(SampleMerge::merge(std::vector<std::vector<core::FitSample>>{}).empty());
    // The same rule inside one flat list: of the two samples at 3000 the later one, with power 2,
    // is kept.
    const auto taken = SampleMerge::merge(std::vector{sample(3000, 1), sample(1000, 1), sample(3000, 2), sample(2000, 3)});
    EXPECT_EQ(times(taken), (std::vector<std::int64_t>{1000, 2000, 3000}));
    EXPECT_EQ(taken[2].power_w, 2);
}

TEST(RideRepository, SamplesMergeChunksByTime)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    const auto id = uuidFrom(1);
    // The chunks are written in the order 2, 0, 1, so the clash at 5000 shows that the sequence
    // number decides and not the time of writing: 22 was written before 11 and still wins.
    await(repo.appendChunk(id, 2, {sample(5000, 22), sample(6000)}));
    await(repo.appendChunk(id, 0, {sample(2000), sample(1000)}));
    await(repo.appendChunk(id, 1, {sample(5000, 11), sample(3000)}));
    await(repo.appendChunk(uuidFrom(2), 0, {sample(4000)})); // another ride
    const auto samples = await(repo.samples(id));
    EXPECT_EQ(times(samples), (std::vector<std::int64_t>{1000, 2000, 3000, 5000, 6000}));
    EXPECT_EQ(samples[3].power_w, 22); // chunk 2 wins over chunk 1
    EXPECT_TRUE(await(repo.samples(uuidFrom(9))).empty());
}

TEST(RideRepository, AppendChunkReplacesSameSeq)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    await(repo.appendChunk(uuidFrom(1), 0, {sample(1000)}));
    // Writing the same ride and sequence number again replaces the chunk instead of merging into
    // it, so 1000 must be gone.
    await(repo.appendChunk(uuidFrom(1), 0, {sample(7000)}));
    EXPECT_EQ(times(await(repo.samples(uuidFrom(1)))), (std::vector<std::int64_t>{7000}));
}

TEST(RideRepository, UpsertInsertsThenOverwritesEveryColumn)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    auto ride = newRide(uuidFrom(1));
    ride.fitPath = "/a.fit";
    await(repo.upsert(ride));
    // Clearing a field that was stored before shows that an upsert also writes NULL. If unset
    // fields were skipped, "/a.fit" would survive and the comparison below would fail.
    ride.fitPath.reset();
    ride.state = RideState::running;
    ride.startedAtMs = 5;
    await(repo.upsert(ride));
    EXPECT_EQ(await(repo.get(ride.id)), ride);
    EXPECT_EQ(await(repo.list(10)).size(), 1u);
}

TEST(RideRepository, DeleteAndDeleteSamples)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    const auto ride = newRide(uuidFrom(1));
    await(repo.upsert(ride));
    await(repo.appendChunk(ride.id, 0, {sample(1000)}));
    await(repo.deleteSamples(ride.id));
    EXPECT_TRUE(await(repo.samples(ride.id)).empty());
    EXPECT_TRUE(await(repo.get(ride.id)));
    // The samples are added again so that remove has something to clear: deleteSamples keeps the
    // ride, while remove takes the ride and its samples.
    await(repo.appendChunk(ride.id, 0, {sample(1000)}));
    await(repo.remove(ride.id));
    EXPECT_FALSE(await(repo.get(ride.id)));
    EXPECT_TRUE(await(repo.samples(ride.id)).empty());
    await(repo.remove(uuidFrom(42))); // unknown: no error
}

TEST(RideRepository, ChangeEditsTheStoredRowOnly)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    // Changing an unknown id reports false, and the edit must not bring a row into being.
    EXPECT_FALSE(await(repo.change(uuidFrom(9), [](RideRecord &r) { r.fitPath = "x.fit"; })));
    EXPECT_EQ(await(repo.get(uuidFrom(9))), std::nullopt); // never re-created

    // `stale` stands for a copy read before another writer added the summary. The edit has to run
    // on the stored row; saving an edited `stale` instead would wipe out the 3600 seconds in that
    // summary.
    RideRecord stale = newRide(uuidFrom(1), RideState::synced, 10);
    await(repo.upsert(stale));
    RideRecord current = stale;
    current.summary = RideSummary{};
    current.summary->elapsed_s = 3600;
    await(repo.upsert(current)); // another writer, after `stale` was read
    EXPECT_TRUE(await(repo.change(stale.id, [](RideRecord &r) {
        r.fitPath = "/rides/a.fit";
        // The new id is dropped while the rest of the edit is kept, so the row stays under id 1
        // and nothing appears under id 2.
        r.id = uuidFrom(2); // the key is not the edit's to change
    })));
    current.fitPath = "/rides/a.fit";
    EXPECT_EQ(await(repo.get(stale.id)), current);
    EXPECT_EQ(await(repo.get(uuidFrom(2))), std::nullopt);
}

TEST(RideRepository, InsertUnlessLinkedKeepsAnExistingRow)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    RideRecord first = newRide(uuidFrom(1), RideState::synced, 1);
    first.activityId = "act-1";
    EXPECT_TRUE(await(repo.insertUnlessLinked(first)));
    RideRecord other = first;
    // A different athlete does not help: the id alone is enough to refuse the row, and the stored
    // one stays as it was.
    other.athleteId = "someone-else";
    EXPECT_FALSE(await(repo.insertUnlessLinked(other))) << "the same id";
    // The id is now free, so the only thing left to clash is the activity id "act-1".
    other.id = uuidFrom(2);
    EXPECT_FALSE(await(repo.insertUnlessLinked(other))) << "the same server ride under another id";
    EXPECT_EQ(await(repo.get(first.id)), first);
    EXPECT_EQ(await(repo.get(other.id)), std::nullopt);
    // With no activity id there is no link to compare, so the free id is enough for the insert to
    // succeed.
    other.activityId.reset();
    EXPECT_TRUE(await(repo.insertUnlessLinked(other))) << "a ride linked to nothing";
}

TEST(RideRepository, ListByStartThenUpdate)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    for (std::uint8_t i = 1; i <= 3; ++i) {
        // Update times fall as start times rise: rides 1 to 3 start at 10, 20 and 30 but were
        // updated at 99, 98 and 97. Sorting by update alone would turn the expected order round.
        auto r = newRide(uuidFrom(i), RideState::synced, 100.0 - i);
        r.startedAtMs = i * 10;
        await(repo.upsert(r));
    }
    // This ride has the newest update of the four, yet it must come last because it has no start
    // time.
    await(repo.upsert(newRide(uuidFrom(4), RideState::ready, 1000))); // never started
    const auto two = await(repo.list(2));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].startedAtMs, 30);
    EXPECT_EQ(two[1].startedAtMs, 20);
    const auto all = await(repo.list(10));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].id, uuidFrom(4));
}

TEST(RideRepository, ActiveIsTheLastUpdatedActiveRide)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    EXPECT_FALSE(await(repo.active()));
    await(repo.upsert(newRide(uuidFrom(1), RideState::synced, 50)));
    await(repo.upsert(newRide(uuidFrom(2), RideState::idle, 60)));
    EXPECT_FALSE(await(repo.active()));
    await(repo.upsert(newRide(uuidFrom(3), RideState::running, 10)));
    // Rides 1 and 2 have later updates, 50 and 60, but their states are not active. Between the
    // two active rides, 20 beats 10.
    await(repo.upsert(newRide(uuidFrom(4), RideState::paused, 20)));
    EXPECT_EQ(await(repo.active())->id, uuidFrom(4));
}

TEST(RideRepository, ListByStates)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    await(repo.upsert(newRide(uuidFrom(1), RideState::synced)));
    await(repo.upsert(newRide(uuidFrom(2), RideState::savedLocal)));
    await(repo.upsert(newRide(uuidFrom(3), RideState::running)));
    // An empty list of states matches no ride; it does not mean "no filter".
    EXPECT_TRUE(await(repo.list(std::vector<RideState>{})).empty());
    EXPECT_EQ(await(repo.list(std::vector{RideState::synced, RideState::savedLocal})).size(), 2u);
}

TEST(RideRepository, DamagedChunkFailsSamplesButNotTheTolerantRead)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    const auto id = uuidFrom(1);
    await(repo.appendChunk(id, 0, seconds(1000, 5)));
    await(repo.appendChunk(id, 1, seconds(6000, 5)));
    // Cuts the JSON of chunk 0 short. The strict read must throw, while the tolerant one counts
    // one damaged chunk and still returns the five samples of chunk 1.
    db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE ride_chunk SET samples = '[{\"t\":' WHERE seq = 0"); });
    EXPECT_THROW(await(repo.samples(id)), RowDecodeError);
    const auto tolerant = await(repo.readableSamples(id));
    EXPECT_EQ(tolerant.damagedChunks, 1);
    EXPECT_EQ(tolerant.samples.size(), 5u);
}

TEST(RideRepository, RowsWhoseEverySecondTheCallerHoldsAreLeftUndecoded)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    const auto id = uuidFrom(1);
    await(repo.appendChunk(id, 0, seconds(1000, 5)));
    await(repo.appendChunk(id, 1, seconds(6000, 5)));
    // Inserts the chunk text directly, because appendChunk encodes samples itself and could not
    // produce these odd forms.
    const auto row = [&](std::int64_t seq, const char *samples) {
        db.writer()->write([&](SQLite::Database &c) {
            SQLite::Statement s(c, "INSERT INTO ride_chunk (rideId, seq, samples) VALUES (?, ?, ?)");
            sql::bindValue(s, 1, id);
            s.bind(2, seq);
            s.bind(3, samples);
            s.exec();
        });
    };
    row(2, R"([{"t":11000,"power_w":"x"}])");                              // damaged, but held
    row(3, R"([{"power_by":{"t":1000},"t":12000}])");                      // a source named "t"
    row(4, R"([{"\u0074":13000}])");                                  // an escaped key
    row(5, R"([{"t":14000.0}])");                                          // a whole number with a fraction
    row(6, R"([{"src":{"power":"a\"}],\"t\":1000,"},"t":15000} , {"t":16000}])"); // brackets inside a text
    row(7, R"([{"t":1000,"t":17000}])");                                   // the last of a repeated key counts
    // The caller holds 1000 to 9000, 11000, 13000 and 14000. Chunk 1 covers 6000 to 10000, so the
    // missing 10000 alone forces the whole chunk to be returned, including four seconds already
    // held.
    std::vector<std::int64_t> known;
    for (std::int64_t t = 1000; t <= 11000; t += 1000)
        if (t != 10000)
            known.push_back(t);
    known.insert(known.end(), {13000, 14000});

    const auto got = await(repo.readableSamples(id, known));
    std::vector<std::int64_t> times;
    for (const auto &sample : got.samples)
        times.push_back(sample.t);
    // Rows 0 and 2 are left out; row 1 holds 10000, which the caller lacks;
    // rows 4 and 5 are not plain enough to be read without decoding.
    EXPECT_EQ(times, (std::vector<std::int64_t>{6000, 7000, 8000, 9000, 10000, 12000, 13000, 14000, 15000, 16000, 17000}));
    // The damaged row 2 is not counted, since its only second is held and it is never decoded. The
    // read without known times further down does decode it and reports 1.
    EXPECT_EQ(got.damagedChunks, 0);
    // Counts the seconds 1000 to 17000, those of the left-out rows included, although only eleven
    // samples come back.
    EXPECT_EQ(got.seconds, 17);
    // Index 5 is the sample at 12000. Its source named "t" must stay a reading of 1000; taken for
    // the time of the sample, it would look like a held second and the row would be left out.
    ASSERT_TRUE(got.samples[5].power_by);
    EXPECT_EQ(got.samples[5].power_by->at("t"), 1000);

    const auto all = await(repo.readableSamples(id));
    EXPECT_EQ(all.damagedChunks, 1);
    // Seventeen seconds less the one at 11000, which is lost with the damaged row.
    EXPECT_EQ(all.samples.size(), 16u);
}

// Rows as the store writes them, with awkward source names: a row is left
// out exactly when the caller holds every one of its seconds.
TEST(RideRepository, RowsAreLeftOutExactlyWhenEverySecondIsHeld)
{
    auto db = Database::inMemory();
    RideRepository repo(db);
    const auto id = uuidFrom(1);
    const std::vector<std::string> names{"t", "a\"b", "}],\"t\":7,", "x\\", "ñ", "{[", ""};
    // The fixed seed makes runs repeatable with the same standard library; the distribution may
    // give other picks with another one.
    std::mt19937 random(33);
    // Gives an index from 0 to n - 1. n must be at least 1, because n - 1 wraps round on zero.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (std::int64_t seq = 0; seq < 40; ++seq) {
        std::vector<core::FitSample> samples;
        for (std::size_t i = 0, n = 1 + pick(6); i < n; ++i) {
            // Each sample may be moved back by 0, 400 or 800 seconds, which puts times out of
            // order and below zero: chunk 3, index 2, moved once gives 30000 + 2000 - 400000 =
            // -368000. Indexes reach 5 at most, so two samples of a chunk never share a time.
            auto s = sample(seq * 10'000 + static_cast<std::int64_t>(i) * 1000 - static_cast<std::int64_t>(pick(3)) * 400'000,
                            static_cast<std::int64_t>(pick(400)));
            s.power_by = core::SourceReadings{{names[pick(names.size())], static_cast<std::int64_t>(pick(9))},
                                              {names[pick(names.size())], std::nullopt}};
            s.src = core::SourceStamp{names[pick(names.size())], std::nullopt, names[pick(names.size())], std::nullopt};
            // Dividing by 7 gives long fractions, so the comparison below also checks that doubles
            // survive the JSON text exactly.
            s.core_c = 37.0 + static_cast<double>(pick(100)) / 7;
            samples.push_back(s);
        }
        await(repo.appendChunk(id, seq, samples));
        std::vector<std::int64_t> times;
        for (const auto &sample : samples)
            times.push_back(sample.t);
        std::sort(times.begin(), times.end());
        SCOPED_TRACE(core::json::encodeText(samples));
        EXPECT_EQ(await(repo.readableSamples(id, times)).samples.size(), 0u);
        // Because the times are distinct, removing one entry really leaves one second unheld. That
        // must bring back the whole chunk, in merged order, and not just the missing sample.
        times.erase(times.begin() + static_cast<long>(pick(times.size())));
        EXPECT_EQ(await(repo.readableSamples(id, times)).samples, SampleMerge::merge(std::move(samples)));
        // Without this, chunks of earlier rounds, stored under the same ride id, would be read
        // along with the next one.
        await(repo.deleteSamples(id));
    }
}

} // namespace
} // namespace taldo::store
