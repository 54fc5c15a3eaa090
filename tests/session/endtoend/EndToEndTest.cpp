/*
 * Rides the simulated workout through SessionCore in virtual time and compares what it leaves
 * behind (FIT file, database, journal, trainer commands, latency) with the samples the player
 * holds. The first test follows the script to second 150 and finishes. The second starts this same
 * program as a child that runs rideUntilKilled, then recovers the ride from the folder both
 * processes share and finishes it. finish() has to come before the outputs are read, since it
 * saves and flushes them.
 */
#include "ScriptedRide.h"

#include "core/fit/FitSdk.h"
#include "session/FailoverView.h"
#include "store/JournalCheck.h"
#include "store/Recovery.h"
#include "store/TempDir.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <csignal>

namespace taldo::session::testing {
namespace {

using store::RideState;
using Json = nlohmann::json;

// What the sqlite3 shell answers to one query.
std::string sqlite(const std::filesystem::path &db, const std::string &query)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QString::fromStdString(db.string()), QString::fromStdString(query)});
    // False both when the program cannot be started and when time runs out. The empty answer then
    // matches nothing the callers expect.
    if (!p.waitForFinished(taldo::test::hangGuardMs) || p.exitCode() != 0) {
        ADD_FAILURE() << "sqlite3 failed (run scripts/install-deps): " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput().trimmed().toStdString();
}

// Copies out the events of one kind in journal order, which callers rely on when they compare
// whole sequences.
template <class Event>
std::vector<Event> only(const std::vector<store::JournalEvent> &events)
{
    std::vector<Event> out;
    for (const auto &e : events)
        if (const auto *event = std::get_if<Event>(&e))
            out.push_back(*event);
    return out;
}

// Spells the trainer's commands as the journal does, so both can be compared as text: 150 W
// becomes "setPower(150)". Other kinds are passed over.
std::vector<std::string> received(const ble::SimulatedTrainer &trainer)
{
    std::vector<std::string> out;
    for (const auto &c : trainer.receivedCommands()) {
        using F = core::blecodec::FTMSCommand;
        if (const auto *power = c.as<F::SetTargetPower>())
            out.push_back("setPower(" + std::to_string(power->watts) + ")");
        else if (c.is<F::Stop>())
            out.push_back("stop");
    }
    return out;
}

TEST(SessionEndToEnd, AThreeMinuteWorkoutIsRiddenRecordedAndVerified)
{
    store::testing::TempDir dir;
    ScriptedRide r(dir.path());
    r.open();
    std::optional<PowerMatchView> matched;
    std::optional<Snapshot> dropped;
    while (r.second < 150) {
        r.act();
        // The ride starts at second 5 and its first step lasts 60 s, so second 64 is still in the
        // steady 150 W, just before the ramp.
        if (r.second == 64)
            matched = r.core->currentSnapshot()->powerMatch;
        if (r.second == 103)
            dropped = r.core->currentSnapshot();
        r.ride();
    }
    ASSERT_TRUE(matched && dropped);
    EXPECT_EQ(matched->state, MatchState::tracking);
    // The meter reads 8 W less than the trainer holds, so the target needs about +8 W.
    EXPECT_NEAR(static_cast<double>(matched->offsetW), 8, 2);
    EXPECT_EQ(dropped->rideState, RideState::paused);
    EXPECT_EQ(dropped->lastNotice, core::Notice::trainerLost());
    EXPECT_EQ(dropped->active.at(Metric::power), ble::SensorSlot::power);
    EXPECT_TRUE(dropped->ergBlocked);
    EXPECT_EQ(r.core->currentSnapshot()->rideState, RideState::running);

    const auto rideId = r.core->rideId();
    const auto done = r.finish();
    const auto &samples = r.core->player().samples();
    const auto n = static_cast<std::int64_t>(samples.size());
    EXPECT_GT(n, 130);
    EXPECT_EQ(done.record.sampleCount, n);
    EXPECT_EQ(done.record.summary->elapsed_s, n);

    // The FIT SDK reads back every second, the laps, the session, the devices and the loss.
    const Json fit = core::testing::sdkRead(done.fit);
    ASSERT_FALSE(fit.is_null());
    ASSERT_TRUE(fit["integrity"]);
    EXPECT_EQ(fit["errors"], Json::array());
    const Json &m = fit["messages"];
    ASSERT_EQ(m["recordMesgs"].size(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < samples.size(); i += 17) {
        const Json &record = m["recordMesgs"][i];
        // Samples carry Unix milliseconds, FIT counts seconds from its own epoch, 631'065'600 s
        // later: t = 1'700'000'000'000 becomes 1'068'934'400.
        EXPECT_EQ(record["timestamp"], samples[i].t / 1000 - 631'065'600) << i;
        EXPECT_EQ(record["power"], *samples[i].power_w) << i;
        EXPECT_EQ(record["heartRate"], *samples[i].hr_bpm) << i;
    }
    EXPECT_EQ(m["lapMesgs"].size(), done.record.laps.size());
    EXPECT_EQ(m["lapMesgs"].back()["lapTrigger"], "sessionEnd");
    EXPECT_EQ(m["sessionMesgs"].size(), 1u);
    EXPECT_EQ(m["fileIdMesgs"][0]["serialNumber"], SessionCore::serial(rideId));
    int devices = 0;
    for (const auto &info : m["deviceInfoMesgs"])
        devices += info.contains("productName") && info["productName"].get<std::string>().find(": ") != std::string::npos;
    EXPECT_EQ(devices, 3);
    std::vector<std::string> events;
    for (const auto &e : m["eventMesgs"])
        events.push_back(e["event"].get<std::string>() + "/" + e["eventType"].get<std::string>());
    EXPECT_NE(std::find(events.begin(), events.end(), "commTimeout/marker"), events.end());
    EXPECT_EQ(done.record.sourceEvents.size(), 1u);

    // The database, read by the sqlite3 shell.
    const auto db = dir.path() / "taldo-trainer.sqlite";
    EXPECT_EQ(sqlite(db, "SELECT state FROM ride"), "savedLocal");
    // Five samples a row with a shorter last one, so n / 5 rounded up: n = 138 gives 142 / 5 = 28,
    // 27 full rows and one of three.
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM ride_chunk"), std::to_string((n + 4) / 5));
    EXPECT_EQ(sqlite(db, "SELECT sum(json_array_length(samples)) FROM ride_chunk"), std::to_string(n));
    EXPECT_EQ(sqlite(db, "SELECT json_extract(summary, '$.elapsed_s') FROM ride"), std::to_string(n));

    // The journal: every line's CRC, the states, one chunk line a second, the gate, the notices.
    const auto path = r.journalPath();
    const auto [crc, clean] = store::testing::zlibCheck(path);
    EXPECT_TRUE(clean) << crc;
    const auto journal = store::JournalReader::read(path);
    EXPECT_EQ(journal.damagedLines, 0);
    std::vector<std::pair<RideState, RideState>> states;
    for (const auto &t : only<store::journal::Transition>(journal.events))
        states.emplace_back(t.from, t.to);
    // The one pause is the trainer's drop at second 100 under the autopause policy. The script has
    // no action for the resume; the session does it by itself.
    EXPECT_EQ(states, (std::vector<std::pair<RideState, RideState>>{{RideState::idle, RideState::ready},
                                                                     {RideState::ready, RideState::running},
                                                                     {RideState::running, RideState::paused},
                                                                     {RideState::paused, RideState::running},
                                                                     {RideState::running, RideState::finishing},
                                                                     {RideState::finishing, RideState::savedLocal}}));
    EXPECT_EQ(only<store::journal::Chunk>(journal.events).size(), static_cast<std::size_t>(n));
    std::vector<std::string> notices;
    for (const auto &notice : only<store::journal::Notice>(journal.events))
        notices.push_back(notice._0);
    for (const char *expected : {"step:1", "step:2", "trainer_lost", "resume", "step:3"})
        EXPECT_NE(std::find(notices.begin(), notices.end(), expected), notices.end()) << expected;
    const auto commands = only<store::journal::Command>(journal.events);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back()._0, "stop");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::size_t within = 0;
        // Counts command i and those less than one second before it; one exactly a second earlier
        // is outside. The commands are in time order, so with j no greater than i the difference
        // cannot go below zero.
        for (std::size_t j = 0; j <= i; ++j)
            within += commands[i].monotonicNs - commands[j].monotonicNs < 1'000'000'000u;
        EXPECT_LE(within, CommandGate::rampLimit) << commands[i]._0;
    }

    // The trainer got every command journaled while it was there.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> away;
    // Turns status changes into intervals of absence. An end of UINT64_MAX marks an interval still
    // open: further statuses other than connected leave it alone, and the next connected one
    // closes it.
    for (const auto &s : only<store::journal::DeviceStatus>(journal.events)) {
        if (s.role != "trainer")
            continue;
        if (s.status == "connected" && !away.empty() && away.back().second == UINT64_MAX)
            away.back().second = s.monotonicNs;
        else if (s.status != "connected" && (away.empty() || away.back().second != UINT64_MAX))
            away.emplace_back(s.monotonicNs, UINT64_MAX);
    }
    ASSERT_EQ(away.size(), 1u);
    std::vector<std::string> delivered;
    // The interval is half open: a command stamped at the moment of reconnection counts as
    // delivered.
    for (const auto &c : commands)
        if (c.monotonicNs < away[0].first || c.monotonicNs >= away[0].second)
            delivered.push_back(c._0);
    EXPECT_EQ(received(*r.trainer), delivered);
    // Back, the trainer is sent the current set-point at once, though it is
    // the one last let through before it left: the re-send is forced.
    std::optional<store::journal::Command> lastBefore, firstAfter;
    for (const auto &c : commands) {
        if (c.monotonicNs < away[0].second)
            lastBefore = c;
        else if (!firstAfter)
            firstAfter = c;
    }
    ASSERT_TRUE(lastBefore && firstAfter);
    // Virtual time stands still between advances, so the two stamps can be equal to the
    // nanosecond.
    EXPECT_EQ(firstAfter->monotonicNs, away[0].second);
    EXPECT_EQ(firstAfter->_0, lastBefore->_0);

    // Latency, stage by stage.
    const auto latency = r.core->latency();
    // The script's four calls on the session: start, setPowerMatch, bumpIntensity and skip. The
    // drop goes to the simulated central instead.
    EXPECT_EQ(latency.at(LatencyMeter::Stage::uiToState).count, 4);
    EXPECT_EQ(latency.at(LatencyMeter::Stage::actionToOS).count, static_cast<std::int64_t>(commands.size()));
    EXPECT_EQ(latency.at(LatencyMeter::Stage::tickJitter).count, 150);
    // The clock starts on a whole second and moves in halves of 500 ms, so ticks come exactly when
    // due.
    EXPECT_EQ(latency.at(LatencyMeter::Stage::tickJitter).max, 0);
    EXPECT_EQ(latency.at(LatencyMeter::Stage::telemetryToSnapshot).count,
              static_cast<std::int64_t>(r.core->currentSnapshot()->telemetryReceived));
    EXPECT_FALSE(latency.contains(LatencyMeter::Stage::droppedSamples));
}

TEST(SessionEndToEnd, ARideKilledMidwayIsRecoveredResumedAndFinished)
{
    store::testing::TempDir dir;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromUtf8(crashRideOption.data(), static_cast<qsizetype>(crashRideOption.size())),
                 QString::fromStdString(dir.path().string())});
    ASSERT_TRUE(child.waitForFinished(120'000)) << "the ride to be killed did not end";
    // CrashExit means ended by a signal. The abort() closing rideUntilKilled would count as that
    // too, so the signal number is checked as well.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGKILL);

    // The program starts again five minutes later and finds the ride.
    ScriptedRide r(dir.path(), runtime::ManualClock::kDefaultWall + 300);
    auto recover = store::Recovery::recoverActive(r.db, "ath-1", r.rides());
    auto recovered = runtime::syncWait(std::move(recover));
    ASSERT_TRUE(recovered);
    // A copy, because open() below takes the recovered ride.
    const auto before = recovered->samples;
    ASSERT_EQ(before.size(), crashedSamples);
    EXPECT_EQ(recovered->record.state, RideState::running);
    r.open(std::move(recovered));
    EXPECT_EQ(r.core->rideState(), RideState::paused);
    // A second spent paused must add no sample: the total below is 23 + 10. act() is left out,
    // since second counts from 0 again and at 5 it would call start().
    r.ride();
    r.core->toggle(r.now());
    for (int i = 0; i < 10; ++i)
        r.ride();
    const auto done = r.finish();

    const auto &samples = r.core->player().samples();
    const auto n = static_cast<std::int64_t>(samples.size());
    ASSERT_EQ(samples.size(), crashedSamples + 10);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(samples[i], before[i]) << i;
    // Begins one past the first new sample: between samples 22 and 23 lies the time between the
    // two runs, not one second.
    for (std::size_t i = crashedSamples + 1; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].t - samples[i - 1].t, 1000) << i;

    // Every second once in the file, in order.
    const Json fit = core::testing::sdkRead(done.fit);
    ASSERT_FALSE(fit.is_null());
    ASSERT_TRUE(fit["integrity"]);
    const Json &records = fit["messages"]["recordMesgs"];
    ASSERT_EQ(records.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(records[i]["timestamp"], samples[i].t / 1000 - 631'065'600) << i;
        if (i > 0) {
            EXPECT_GT(records[i]["timestamp"].get<std::int64_t>(), records[i - 1]["timestamp"].get<std::int64_t>()) << i;
        }
    }

    // The chunks of the first run were written again, whole, beside the new ones.
    const auto db = r.folder / "taldo-trainer.sqlite";
    EXPECT_EQ(sqlite(db, "SELECT state FROM ride"), "savedLocal");
    // With n = 33 this is 37 / 5 = 7 rows, six full and one of three.
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM ride_chunk"), std::to_string((n + 4) / 5));
    EXPECT_EQ(sqlite(db, "SELECT sum(json_array_length(samples)) FROM ride_chunk"), std::to_string(n));
    // As many different seq values as rows means no chunk is stored twice.
    EXPECT_EQ(sqlite(db, "SELECT count(DISTINCT seq) FROM ride_chunk"), std::to_string((n + 4) / 5));

    // One journal for both runs: each second journaled once, and the resume as a pause.
    const auto path = r.journalPath();
    const auto [crc, clean] = store::testing::zlibCheck(path);
    EXPECT_TRUE(clean) << crc;
    const auto journal = store::JournalReader::read(path);
    EXPECT_EQ(journal.damagedLines, 0);
    std::vector<std::int64_t> times;
    for (const auto &chunk : only<store::journal::Chunk>(journal.events))
        for (const auto &sample : chunk.samples)
            times.push_back(sample.t);
    std::vector<std::int64_t> expected;
    for (const auto &sample : samples)
        expected.push_back(sample.t);
    EXPECT_EQ(times, expected);
    std::vector<std::pair<RideState, RideState>> states;
    for (const auto &t : only<store::journal::Transition>(journal.events))
        states.emplace_back(t.from, t.to);
    // The killed run wrote the first two pairs. Reopening adds the pause and toggle() the return
    // to running, without passing through idle and ready again.
    EXPECT_EQ(states, (std::vector<std::pair<RideState, RideState>>{{RideState::idle, RideState::ready},
                                                                     {RideState::ready, RideState::running},
                                                                     {RideState::running, RideState::paused},
                                                                     {RideState::paused, RideState::running},
                                                                     {RideState::running, RideState::finishing},
                                                                     {RideState::finishing, RideState::savedLocal}}));
}

} // namespace

// The loop needs act(): without its start at second 5 no sample would be taken and the loop would
// not end.
void rideUntilKilled(const std::filesystem::path &folder)
{
    {
        ScriptedRide r(folder);
        r.open();
        while (r.core->player().samples().size() < crashedSamples) {
            r.act();
            r.ride();
        }
        // Raised while the ride is still in scope, so its destructor, which winds the session
        // down, does not run.
        std::raise(SIGKILL);
    }
    // Not reached after SIGKILL, which cannot be caught; it keeps the promise of [[noreturn]].
    std::abort();
}

} // namespace taldo::session::testing
