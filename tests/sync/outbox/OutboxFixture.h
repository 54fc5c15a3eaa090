/*
 * Gives the outbox tests a worker wired to a fake server and to a clock that the tests move by
 * hand. Helpers put finished rides and queued payloads in the partition, run passes to their end
 * and read the outbox back, while the worker's callbacks leave their traces in `calls` and
 * `atUpload`. Members are built in the order declared, so the worker comes after what it is given.
 * Teardown waits for the worker to be gone before the things it uses are destroyed.
 */
#pragma once

#include "FakePlatform.h"

#include "core/fit/FitActivityEncoder.h"
#include "core/support/Text.h"
#include "store/Paths.h"
#include "sync/DeletePlannedPayload.h"
#include "sync/OutboxPayload.h"
#include "sync/OutboxWorker.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/Reachability.h"

#include <QFile>

namespace taldo::sync::testing {

using store::OutboxItem;
using store::OutboxKind;
using store::OutboxState;
using store::RideRecord;
using store::RideState;

// An outbox worker over the partition and the fake platform, with a
// reachability the test feeds and callbacks that record their calls.
class OutboxFixture : public SyncFixture {
protected:
    // The sending end stays here for setOnline; the receiving end is moved into `reachability` on
    // the next line, so `pipe` has to come first.
    std::pair<runtime::Sender<bool>, runtime::Channel<bool>> pipe = runtime::Channel<bool>::make();
    Reachability reachability{std::move(pipe.second), true};
    FakePlatform platform{server};
    std::vector<std::string> calls; // the callbacks, in order
    // Replaced, not appended to, at each upload.
    std::vector<OutboxItem> atUpload; // the outbox when onRideUploaded ran
    std::shared_ptr<OutboxWorker> worker = makeWorker();

    OutboxFixture()
    {
        server.route("POST", "/sb/auth/v1/token",
                     Reply::json(200, R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600,)"
                                      R"("user":{"id":"u-1","email":"ana@example.org"}})"));
    }

    // Every operation keeps the worker alive: it is gone once they have all ended.
    // The platform's key of a ride: its id in lower case.
    static std::string key(const RideRecord &ride) { return core::text::lowercased(ride.id.toString()); }

    // The finished rides of the partition, as the results history lists them.
    std::vector<RideRecord> history()
    {
        std::vector<RideRecord> out;
        for (auto &listed : await(rides.list(100)))
            if (!store::isActive(listed.state) && listed.startedAtMs)
                out.push_back(std::move(listed));
        return out;
    }

    ~OutboxFixture() override
    {
        // Needs a worker in place: a test that resets it has to put another there before it ends.
        worker->stop();
        pipe.first.finish(); // ends the reachability's feed
        // Operations still running hold references of their own, so the weak pointer tells when
        // the last has let go. The callbacks capture `this` and must not outlive the fixture.
        const std::weak_ptr<OutboxWorker> gone = worker;
        worker.reset();
        test::pumpUntil([&] { return gone.expired(); });
        clock.advance(0s);
    }

    std::shared_ptr<OutboxWorker> makeWorker(AuthSession *session, std::optional<store::SettingsRepository> s,
                                             std::optional<std::filesystem::path> folder)
    {
        auto onAuthProblem = [this]() -> QCoro::Task<void> {
            calls.push_back("auth problem");
            co_return;
        };
        auto onRideUploaded = [this](UploadRidePayload payload) -> QCoro::Task<void> {
            calls.push_back("uploaded " + payload.rideId.toString());
            atUpload = co_await outbox.all();
        };
        // 15s is the loop's pause between passes, which the loop tests step the clock across.
        return OutboxWorker::create(client, outbox, rides, cache, reachability, session, std::move(s), std::move(folder),
                                    onAuthProblem, clock, 15s, onRideUploaded);
    }
    std::shared_ptr<OutboxWorker> makeWorker() { return makeWorker(auth.get(), settings, ridesDirectory); }

    void setOnline(bool online)
    {
        pipe.first.send(online);
        // Moves no time, but lets the change be taken up before the test goes on.
        clock.advance(0s);
    }

    // A finished ride saved locally with its FIT file in the rides folder.
    RideRecord savedRide(std::uint8_t n, std::int64_t seconds = 60)
    {
        RideRecord ride;
        ride.id.bytes[0] = 0xA0;
        ride.id.bytes[6] = 0x40;
        // The last byte is what tells rides apart: use a different n for each ride of a test, or
        // the second is saved over the first.
        ride.id.bytes[15] = n;
        ride.athleteId = "ath-1";
        ride.state = RideState::savedLocal;
        ride.program.kind = "free";
        ride.program.title = "Libre";
        ride.program.on = "2024-01-01";
        // Starts lie 10,000 s apart, so rides of the default 60 s never overlap. With n = 1 the
        // start is 1704070000000, 00:46:40 UTC on 2024-01-01; n from 1 to 9 stays on that day, in
        // step with `program.on`.
        ride.startedAtMs = 1704060000000 + n * 10000000;
        ride.updatedAt = clock.wall() - 50.0;
        ride.summary = store::RideSummary{};
        ride.summary->elapsed_s = seconds;
        core::FitActivity activity{};
        activity.start = *ride.startedAtMs;
        for (std::int64_t i = 0; i < seconds; ++i) {
            core::FitSample s{};
            s.t = activity.start + i * 1000;
            // One sample a second at constant power, which depends on n so that the files of two
            // rides differ.
            s.power_w = 200 + n;
            activity.samples.push_back(s);
        }
        const auto bytes = core::FitActivityEncoder::encode(activity);
        const auto file = store::Paths::fit(ride.id, ridesDirectory);
        std::filesystem::create_directories(ridesDirectory);
        QFile out(QString::fromStdString(file.string()));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // QFile may buffer this until `out` is destroyed on return, so read the file only after
        // that.
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
        ride.fitPath = file.string();
        await(rides.upsert(ride));
        return ride;
    }

    static UploadRidePayload uploadOf(const RideRecord &ride, std::optional<std::string> plannedId = std::nullopt)
    {
        return UploadRidePayload{ride.id, *ride.fitPath, std::move(plannedId), std::nullopt};
    }

    std::vector<std::uint8_t> fileOf(const RideRecord &ride)
    {
        QFile in(QString::fromStdString(*ride.fitPath));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        return {bytes.begin(), bytes.end()};
    }

    void enqueueDeletion(const std::string &id)
    {
        // Queuing sends nothing by itself; a pass has to pick the item up.
        await(worker->enqueue(OutboxKind::deletePlanned, OutboxPayload::encode(DeletePlannedPayload{id})));
    }

    OutboxItem only()
    {
        const auto all = await(outbox.all());
        EXPECT_EQ(all.size(), 1u);
        // EXPECT_EQ does not stop the test, so an empty outbox yields a default item instead of
        // reading the front of nothing.
        return all.empty() ? OutboxItem{} : all.front();
    }

    // Runs a pass to its end while the network answers.
    std::int64_t pass() { return await(worker->runOnce()); }

    std::vector<std::string> states()
    {
        std::vector<std::string> out;
        for (const auto &item : await(outbox.all()))
            out.emplace_back(core::toString(item.state));
        return out;
    }
};

} // namespace taldo::sync::testing
