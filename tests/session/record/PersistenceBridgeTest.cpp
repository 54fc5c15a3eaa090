/*
 * Checks how PersistenceBridge turns a growing or shrinking list of samples into queued jobs, how
 * its waits are answered, and how it writes and verifies FIT files. The queue tests hold the
 * receiving end themselves and read the jobs as short strings. The wait tests let
 * RidePersistence::run take the jobs and work on a real database and journal in a temporary
 * folder. The FIT tests need neither and call the static writeVerified with sound and damaged
 * bytes.
 */
#include "session/PersistenceBridge.h"
#include "session/RidePersistence.h"
#include "session/SessionError.h"

#include "core/fit/FitActivityEncoder.h"
#include "core/fit/FitCRC.h"
#include "runtime/Executor.h"
#include "runtime/ManualClock.h"

#include "StoreFaults.h"
#include "store/Await.h"
#include "store/RideFixtures.h"
#include "store/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace taldo::session {
namespace {

using namespace std::chrono_literals;
using namespace store::testing;
using namespace session::testing;
using Bytes = std::vector<std::uint8_t>;

const core::Uuid bridgeRideId = uuidFrom(9);

// The jobs of the bridge, written short: "j<seq>:<t>" a journal line,
// "c<seq>:<t>,<t>" a chunk row (t in seconds).
struct Queue {
    runtime::Sender<PersistJob> sender;
    runtime::Channel<PersistJob> channel;

    static Queue make()
    {
        auto [s, c] = runtime::Channel<PersistJob>::make();
        return {std::move(s), std::move(c)};
    }

    // Empties the queue without waiting on it for good: next() would suspend on an empty channel,
    // so a Flush is sent as a last mark and reading stops there. This holds as long as the bridge
    // queues no Flush of its own in these tests.
    std::vector<std::string> taken()
    {
        sender.send(PersistJob{PersistJob::Flush{}}); // marks the end of what is there
        std::vector<std::string> out;
        for (;;) {
            auto job = runtime::syncWait(channel.next());
            if (std::holds_alternative<PersistJob::Flush>(job->value))
                return out;
            if (auto *j = std::get_if<PersistJob::Journal>(&job->value)) {
                const auto &chunk = std::get<store::journal::Chunk>(j->event);
                // Only the first sample is shown: seq 1 with a sample at 5000 ms gives "j1:5".
                out.push_back("j" + std::to_string(chunk.seq) + ":" + std::to_string(chunk.samples.at(0).t / 1000));
            } else if (auto *c = std::get_if<PersistJob::Chunk>(&job->value)) {
                EXPECT_EQ(c->rideId, bridgeRideId);
                std::string text = "c" + std::to_string(c->seq) + ":";
                for (const auto &s : c->samples)
                    text += std::to_string(s.t / 1000) + ",";
                // Cuts the last comma. An empty chunk has none, so "c1:" keeps its colon.
                out.push_back(text.substr(0, text.size() - (c->samples.empty() ? 0 : 1)));
            } else {
                out.push_back("?");
            }
        }
    }
};

std::vector<core::FitSample> secondsUpTo(int n) { return seconds(0, n); }

TEST(PersistenceBridge, QueuesJournalLinesThenChunksInOrder)
{
    struct Step {
        // The length of the whole ride so far, not the number of new samples.
        int samples;
        bool final;
        // Nothing for a step that only brings the bridge to where the case starts.
        std::optional<std::vector<std::string>> jobs;
        // What persistSamples should return. In these cases it is true just where the step queues
        // a full chunk of five.
        bool record;
    };
    struct Case {
        const char *name;
        // Those below this count get no journal line again, though their chunk rows are still
        // queued.
        std::int64_t journaled; // samples the ride starts with
        std::vector<Step> steps;
    };
    // Full chunks are queued at once, a partial one only on a final step. Shrinking touches only
    // rows already queued: from twelve to eight cuts c1 to 5,6,7, while from nine to eight changes
    // nothing, as 5 to 8 had no row yet. From twelve to four shortens c0 and empties c1; growing
    // to six then journals 4 and 5 anew and completes c0. With 23 samples resumed, the next line
    // is j4:23, as 23 / 5 = 4.
    const std::vector<Case> cases{
        {"four samples", 0, {{4, false, {{"j0:0", "j0:1", "j0:2", "j0:3"}}, false}}},
        {"the fifth completes chunk 0",
         0,
         {{4, false, std::nullopt, false}, {5, false, {{"j0:4", "c0:0,1,2,3,4"}}, true}}},
        {"twelve at once",
         0,
         {{12,
           false,
           {{"j0:0", "j0:1", "j0:2", "j0:3", "j0:4", "j1:5", "j1:6", "j1:7", "j1:8", "j1:9", "j2:10", "j2:11",
             "c0:0,1,2,3,4", "c1:5,6,7,8,9"}},
           true},
          {12, true, {{"c2:10,11"}}, false},
          {12, true, {{"c2:10,11"}}, false}}},
        {"final with exactly ten",
         10,
         {{10, false, {{"c0:0,1,2,3,4", "c1:5,6,7,8,9"}}, true}, {10, true, {{}}, false}}},
        {"shrinking from twelve to eight", 0, {{12, false, std::nullopt, true}, {8, false, {{"c1:5,6,7"}}, false}}},
        {"shrinking within the open chunk", 0, {{9, false, std::nullopt, true}, {8, false, {{}}, false}}},
        {"shrinking below the chunks written",
         0,
         {{12, false, std::nullopt, true},
          {4, false, {{"c0:0,1,2,3", "c1:"}}, false},
          {6, false, {{"j0:4", "j1:5", "c0:0,1,2,3,4"}}, true}}},
        {"a resumed ride with 23 samples",
         23,
         {{23, false, {{"c0:0,1,2,3,4", "c1:5,6,7,8,9", "c2:10,11,12,13,14", "c3:15,16,17,18,19"}}, true},
          {24, false, {{"j4:23"}}, false}}},
    };
    for (const auto &c : cases) {
        auto q = Queue::make();
        PersistenceBridge bridge(bridgeRideId, q.sender, c.journaled);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto &step = c.steps[i];
            EXPECT_EQ(bridge.persistSamples(secondsUpTo(step.samples), step.final), step.record)
                << c.name << ", step " << i;
            // Taken even when the step expects nothing in particular, or its jobs would turn up in
            // the next step.
            const auto jobs = q.taken();
            if (step.jobs) {
                EXPECT_EQ(jobs, *step.jobs) << c.name << ", step " << i;
            }
            EXPECT_EQ(bridge.journaledSamples(), step.samples) << c.name << ", step " << i;
        }
    }
}

TEST(PersistenceBridge, FillRecordCopiesTheProgress)
{
    core::ProgramStep step;
    step.index = 0;
    step.duration_s = 60;
    core::SessionPlayer player({step}, core::LiveRules{}, std::nullopt);
    player.start(1'000'000);
    for (int i = 0; i < 3; ++i)
        player.tick(1'000'000 + i * 1000, core::Reading{});
    player.pause(1'003'000);
    player.resume(1'005'000);
    // newRide sets the athlete id, and the last check shows that fillRecord leaves it alone.
    auto record = newRide(bridgeRideId);
    PersistenceBridge::fillRecord(record, player, store::ControlMode::sim, 1'006'500);
    EXPECT_EQ(record.playerState, player.state());
    EXPECT_EQ(record.pauses, player.pauses());
    EXPECT_EQ(record.laps, player.laps());
    EXPECT_EQ(record.sampleCount, 3);
    EXPECT_EQ(record.mode, store::ControlMode::sim);
    EXPECT_EQ(record.updatedAt, core::Instant::fromUnixMilliseconds(1'006'500));
    EXPECT_EQ(record.athleteId, "ath-1");
}

// The bridge's waits over a running persistence task.
struct Running {
    TempDir dir;
    store::Database db{dir / "taldo-trainer.sqlite"};
    runtime::ManualClock clock;
    std::shared_ptr<store::JournalWriter> journal =
        std::make_shared<store::JournalWriter>(dir / "rides/R.journal", 5s, clock);
    runtime::Sender<PersistJob> sender;
    QCoro::Task<> task;
    std::unique_ptr<PersistenceBridge> bridge;

    Running()
    {
        auto [s, jobs] = runtime::Channel<PersistJob>::make();
        sender = std::move(s);
        task = RidePersistence::run(journal, store::RideRepository(db), {}, std::move(jobs), bridgeRideId);
        bridge = std::make_unique<PersistenceBridge>(bridgeRideId, sender, 0);
    }
    // The order matters: finish() ends the queue so that the task can return, and the task is
    // awaited before the journal goes. The database and the folder, declared earlier, are
    // destroyed after that.
    ~Running()
    {
        bridge.reset();
        sender.finish();
        runtime::syncWait(std::move(task));
        journal.reset();
        runtime::runPending();
    }
};

TEST(PersistenceBridge, BarrierAnswersAfterEverythingBeforeIt)
{
    Running r;
    failWrites(r.db, "ride_chunk", "disk full");
    // Five samples make one full chunk, so a row is written without a final step; four would not
    // touch ride_chunk. After healing, no samples are handed over again, yet the second barrier
    // finds them stored: the failed chunk was kept and retried.
    r.bridge->persistSamples(secondsUpTo(5), false);
    EXPECT_EQ(runtime::syncWait(r.bridge->persistBarrier(true)), "disk full");
    healWrites(r.db, "ride_chunk");
    EXPECT_EQ(runtime::syncWait(r.bridge->persistBarrier(true)), std::nullopt);
    EXPECT_EQ(await(store::RideRepository(r.db).samples(bridgeRideId)), secondsUpTo(5));
}

TEST(PersistenceBridge, TerminalWriteAndCloseAnswer)
{
    Running r;
    const auto final = newRide(bridgeRideId, store::RideState::savedLocal);
    // terminalWrite hands its callback the answer to put into the job, then waits until that
    // answer is given. No value means no error.
    const auto answer = runtime::syncWait(r.bridge->terminalWrite(
        [&](PersistJob::Answer a) { return PersistJob{PersistJob::SaveFinal{final, a}}; }));
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(await(store::RideRepository(r.db).get(bridgeRideId)), final);
    EXPECT_EQ(runtime::syncWait(r.bridge->closeJournal()), std::nullopt);
}

TEST(PersistenceBridge, WaitsAnswerWhenThePersistenceHasEnded)
{
    auto [sender, jobs] = runtime::Channel<PersistJob>::make();
    PersistenceBridge bridge(bridgeRideId, sender, 0);
    // Ended before the barrier is asked for, so no one will take the job. The wait must still
    // return, with an error, rather than hang.
    sender.finish();
    EXPECT_TRUE(runtime::syncWait(bridge.persistBarrier(false)).has_value());
}

// ---- verified FIT writes ---------------------------------------------------

Bytes encodedRide()
{
    core::FitActivity a;
    a.start = 1'700'000'000'000;
    for (int i = 0; i < 30; ++i) {
        core::FitSample s;
        s.t = a.start + i * 1000;
        s.power_w = 200;
        a.samples.push_back(s);
    }
    a.serial = 7;
    a.productName = "TALDO Trainer";
    return core::FitActivityEncoder::encode(a);
}

// The empty FIT file (header only, with its CRC, then the file CRC).
const Bytes emptyFit{0x0E, 0x20, 0x54, 0x08, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x46, 0x49, 0x54, 0xB9, 0xD1, 0x00, 0x00};

Bytes withFileCrc(Bytes bytes)
{
    // The CRC covers all bytes so far and goes in low byte first: 0x1234 is appended as 34 12.
    const auto crc = core::FitCRC::crc(bytes);
    bytes.push_back(std::uint8_t(crc & 0xFF));
    bytes.push_back(std::uint8_t(crc >> 8));
    return bytes;
}

Bytes readFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteVerified, WritesAndChecksSoundFitFiles)
{
    const Bytes ride = encodedRide();
    Bytes changed = ride;
    changed[ride.size() / 2] ^= 0x01;
    Bytes truncated(ride.begin(), ride.begin() + static_cast<std::ptrdiff_t>(ride.size() - 40));
    // Replaces the last two bytes with a fresh CRC, so the file CRC is right again. What gives the
    // file away is its length, 40 bytes less than the header announces.
    truncated = withFileCrc({truncated.begin(), truncated.end() - 2});
    Bytes shortHeader = withFileCrc({0x0C, 0x10, 0x54, 0x08, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x46, 0x49, 0x54});
    // FIT allows a header CRC of 0 for "not computed", but writeVerified is expected to refuse it.
    Bytes zeroHeaderCrc = withFileCrc({0x0E, 0x20, 0x54, 0x08, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x46, 0x49, 0x54, 0, 0});
    // The inner call adds the header CRC and the outer one the file CRC, so both are right and
    // only the signature is wrong.
    Bytes notFit = withFileCrc(withFileCrc({0x0E, 0x20, 0x54, 0x08, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x46, 0x49, 0x58}));
    struct Case {
        const char *name;
        Bytes bytes;
        bool sound;
    };
    // The bare CRC matches, as the CRC of no bytes is 0, but there is no header.
    const std::vector<Case> cases{
        {"encoded ride", ride, true},
        {"empty FIT file", emptyFit, true},
        {"12-byte header", shortHeader, true},
        {"no bytes", {}, false},
        {"a bare CRC", {0x00, 0x00}, false},
        {"one byte changed", changed, false},
        {"truncated, with a CRC of its own", truncated, false},
        {"header CRC left 0", zeroHeaderCrc, false},
        {"not .FIT", notFit, false},
    };
    TempDir dir;
    for (const auto &c : cases) {
        // The same path for each case, in folders that writeVerified has to create the first time.
        const auto file = dir / "a/rides/R.fit";
        if (c.sound) {
            EXPECT_NO_THROW(PersistenceBridge::writeVerified(c.bytes, file)) << c.name;
        } else {
            try {
                PersistenceBridge::writeVerified(c.bytes, file);
                ADD_FAILURE() << c.name << " passed";
            } catch (const SessionError &e) {
                EXPECT_EQ(e, SessionError::fitVerificationFailed(file.string())) << c.name;
            }
        }
        EXPECT_EQ(readFile(file), c.bytes) << c.name; // written in any case
    }
}

TEST(WriteVerified, ReplacesAnOldFile)
{
    TempDir dir;
    const auto file = dir / "R.fit";
    PersistenceBridge::writeVerified(encodedRide(), file);
    // Shorter than the first file, so any bytes left over from it would show.
    PersistenceBridge::writeVerified(emptyFit, file);
    EXPECT_EQ(readFile(file), emptyFit);
}

TEST(WriteVerified, PathsThatCannotBeWritten)
{
    TempDir dir;
    std::ofstream(dir / "rides") << "a file where the folder should be";
    // The parent cannot become a folder, and that error comes through as it is, not as a
    // SessionError.
    EXPECT_THROW(PersistenceBridge::writeVerified(emptyFit, dir / "rides/R.fit"), std::filesystem::filesystem_error);
    std::filesystem::create_directories(dir / "taken/R.fit");
    try {
        // Here the target itself is a folder, so opening it for writing fails.
        PersistenceBridge::writeVerified(emptyFit, dir / "taken/R.fit");
        ADD_FAILURE();
    } catch (const SessionError &e) {
        EXPECT_EQ(e, SessionError::storage("cannot create " + (dir / "taken/R.fit").string()));
        EXPECT_EQ(std::string(e.what()), "storage(\"cannot create " + (dir / "taken/R.fit").string() + "\")");
    }
}

} // namespace
} // namespace taldo::session
