/*
 * Runs the results model, the FIT export and the choice of upload item against a scripted server,
 * a clock moved by hand and a real database. A typical test stores a ride, selects its id and
 * calls load, which reads the ride, its upload item and, when online, the server's data. After
 * that the tests play the upload worker by editing the outbox row, or let the real one run against
 * held replies, and move the clock so that the polling reads again. Server routes and sign-in must
 * be set before the first helper that starts the app. The export tests replace the save panel with
 * a canned answer.
 */
#include "app/models/ResultsModel.h"
#include "app/screens/results/ResultsScreen.h"
#include "app/screens/results/ResultsView.h"
#include "app/screens/results/UploadCard.h"

#include "ResultsFixtures.h"
#include "api/models/MetabolicJson.h"
#include "api/models/PlanSession.h"
#include "app/models/AppFixture.h"
#include "core/support/Record.h"
#include "sync/OutboxWorker.h"
#include "sync/UploadRidePayload.h"
#include "support/HangGuard.h"

#include <QProcess>

#include <cctype>
#include <fstream>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using store::OutboxState;
using store::RideState;

// The three bodies share the id act-77: the upload's answer gives it to the ride, and the detail
// and fuel routes are then asked for that same id.
const QByteArray detailJson = R"({"id":"act-77","kind":"trainer","on":"2024-03-04","start_time":"1970-01-01T00:00:01Z","laps":[],)"
                              R"("np_w":212.5,"intensity_factor":0.847})";
const QByteArray fuelJson = R"({"activity_id":"act-77","label":"Perfil QV-7","minutes":[],"status":"ok",)"
                            R"("partial":false,"imputed_s":0,"missing_s":0,"valid_s":0,"profile_after":false})";
const QByteArray uploadedJson = R"({"activity":{"duplicates":[],"duration_s":60,"findings":[],"id":"act-77",)"
                                R"("indoor":true,"ingest":{"devices":[],"imported_at":"t"},"laps":[],)"
                                R"("source":"trainer","sport":"ride","start_time":"1970-01-01T00:00:01Z","sync":"s","tss_from":[]}})";

// What the sqlite3 shell prints for `query` on the partition's database.
std::string sqlite(const fs::path &database, const std::string &query)
{
    // Reading through a separate program shows what is really in the database file, whatever the
    // app holds in memory. It needs sqlite3 on the PATH.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QString::fromStdString(database.string()), QString::fromStdString(query)});
    if (!shell.waitForFinished(taldo::test::hangGuardMs) || shell.exitCode() != 0) {
        // ADD_FAILURE marks the test as failed but lets it go on, since the fatal ASSERT macros
        // cannot be used in a function that returns a value.
        ADD_FAILURE() << "sqlite3 did not run: " << shell.readAllStandardError().toStdString();
        return {};
    }
    return shell.readAllStandardOutput().toStdString();
}

// A ride id as sqlite3's lower(hex(id)) prints the stored bytes.
std::string hexOf(const core::Uuid &id)
{
    std::string out;
    // Dashes are dropped because the database stores raw bytes. The cast to unsigned char is
    // needed because std::tolower is undefined for negative values.
    for (const char c : id.toString())
        if (c != '-')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Shared steps for the model tests: make a ride, store it, place its upload item in a chosen
// state, and wait for the model to notice.
class ResultsModelTest : public AppFixture {
protected:
    // The app starts on first use, so a test can still set its sign-in, network state and routes
    // beforehand. Since `finished` and `put` both come through here, those settings have to
    // precede them.
    AppModel &app()
    {
        if (!model)
            started();
        return *model;
    }

    store::RideRecord put(store::RideRecord record)
    {
        runtime::syncWait(app().rides()->upsert(record));
        return record;
    }

    // Gives each ride its own random id, so several can be stored side by side, and ties it to the
    // running app's athlete.
    store::RideRecord finished(std::int64_t startMs, RideState state = RideState::savedLocal)
    {
        auto record = ride(state);
        record.id = core::Uuid::random();
        record.athleteId = app().athleteId();
        record.startedAtMs = startMs;
        // Stored now, as a ride is at its end: the retention pass that the
        // start leaves running may read the rides after this one is put, and
        // an aborted ride last changed over a day ago is one it deletes.
        record.updatedAt = clock->wall();
        // This sets the path without creating the file; tests that upload or discard write the
        // bytes themselves.
        record.fitPath = (partition(app().athleteId()) / "rides" / (record.id.toString() + ".fit")).string();
        return record;
    }

    // Puts an upload item straight into the outbox, skipping the model's own save. The payload
    // must be real JSON with the ride's id, because that is how the item is matched to its ride.
    // The record needs a FIT path, as it is dereferenced here.
    store::OutboxItem queueRow(const store::RideRecord &record, OutboxState state)
    {
        const sync::UploadRidePayload payload{record.id, *record.fitPath, std::nullopt, std::nullopt};
        const std::string json = core::json::encodeText(payload);
        store::OutboxItem item(core::Uuid::random(), store::OutboxKind::uploadRide,
                               store::sql::Bytes(json.begin(), json.end()), 0, std::nullopt, std::nullopt, state,
                               clock->wall());
        runtime::syncWait(app().outbox()->enqueue(item));
        return item;
    }

    // Stands in for the upload worker. The caller's whole copy of the item is written back, and a
    // model that is already loaded notices it at its next reading.
    void setRow(store::OutboxItem &item, OutboxState state)
    {
        item.state = state;
        item.updatedAt = clock->wall();
        runtime::syncWait(app().outbox()->update(item));
    }

    void load(ResultsModel &results) { runtime::syncWait(results.load(app())); }

    // Runs the event loop until the ride's upload item is in `state`.
    void itemUntil(const core::Uuid &rideId, OutboxState state)
    {
        // An item that does not exist yet counts as not there, so the loop keeps waiting for it.
        taldo::test::pumpUntil([&] {
            const auto item = runtime::syncWait(app().uploadItem(rideId));
            return item && item->state == state;
        });
    }

    // One polling cycle: the model reads the ride and its item again.
    void nextPoll(const ResultsModel &results, UploadState::Kind kind)
    {
        // Moving the clock makes the reading due, but the reading itself is asynchronous, so the
        // event loop has to run until its result shows.
        clock->advance(ResultsModel::pollInterval);
        taldo::test::pumpUntil([&] { return results.uploadState().kind == kind; });
    }

    std::size_t requestsTo(const QByteArray &path) const
    {
        // Requests are counted by path alone, whatever their method.
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&](const auto &r) { return r.path() == path; });
    }
};

TEST_F(ResultsModelTest, HistoryHoldsFinishedStartedRidesNewestFirst)
{
    const auto older = put(finished(1'000));
    const auto newer = put(finished(2'000, RideState::synced));
    // Four rides are stored and two stay out of the history: this one because it is still running,
    // the next because it has no start time.
    put(finished(3'000, RideState::running));
    auto unstarted = finished(0);
    unstarted.startedAtMs.reset();
    put(unstarted);

    ResultsModel results;
    load(results);
    EXPECT_TRUE(results.loaded());
    EXPECT_FALSE(results.record());
    ASSERT_EQ(results.history().size(), 2u);
    EXPECT_EQ(results.history()[0].id, newer.id);
    EXPECT_EQ(results.history()[1].id, older.id);

    app().setSelectedRideId(core::Uuid::random());
    load(results);
    EXPECT_FALSE(results.record()) << "a selected ride that is gone shows the history";
    EXPECT_EQ(results.history().size(), 2u);
}

// A ride discarded at its end keeps its row for its day, as the ride's end
// says, and opened it is never called pending upload nor offered DESCARTAR
// again, signed in or not.
TEST_F(ResultsModelTest, ADiscardedRideKeepsItsRowAndIsNeverCalledPending)
{
    const auto discarded = put(finished(1'000, RideState::aborted));
    ResultsModel results;
    load(results);
    ASSERT_EQ(results.history().size(), 1u);
    // The same aborted ride reads "Interrumpida" in the history list but "Descartada" on its
    // upload card below.
    EXPECT_EQ(ResultsView::historyRow(results.history()[0], clock->wall()).chip,
              (ChipText{"Interrumpida", design::ChipTone::bad}));

    app().setSelectedRideId(discarded.id);
    load(results);
    ASSERT_TRUE(results.record());
    // There is no outbox item for this ride. A savedLocal ride in that position reads as `none`,
    // so here the ride's own state has to decide.
    EXPECT_EQ(results.uploadState().kind, UploadState::discarded);
    const UploadCard::Inputs in{results.uploadState(), false, results.uploadBusy(), true};
    EXPECT_EQ(UploadCard::chip(in.state), (ChipText{"Descartada", design::ChipTone::neutral}));
    const auto buttons = UploadCard::buttons(*results.record(), in);
    EXPECT_FALSE(buttons.upload.shown);
    EXPECT_FALSE(buttons.discard.shown);
    EXPECT_FALSE(UploadCard::confirmationShown(*results.record(), in));
}

TEST_F(ResultsModelTest, SummaryFromSamplesWhenNoneIsStored)
{
    auto record = put(finished(1'000));
    std::vector<core::FitSample> samples;
    // Ten samples one second apart at a constant 200 W, so the computed average must be exactly
    // 200.
    for (std::int64_t s = 0; s < 10; ++s) {
        core::FitSample sample;
        sample.t = 1'000 + s * 1'000;
        sample.power_w = 200;
        samples.push_back(sample);
    }
    runtime::syncWait(app().rides()->appendChunk(record.id, 0, samples));
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    ASSERT_TRUE(results.summary());
    EXPECT_EQ(results.summary()->avgPowerW, 200);

    // The same model now loads a ride without samples. It must also let go of the first ride's
    // summary, or that would appear under the wrong ride.
    auto empty = put(finished(5'000));
    app().setSelectedRideId(empty.id);
    load(results);
    EXPECT_EQ(results.record()->id, empty.id);
    EXPECT_FALSE(results.summary());
}

TEST_F(ResultsModelTest, VisitFromProtocolOrPlannedSessionMarker)
{
    // One ride names the protocol in its own program; the other has just a planned session id, and
    // the protocol is found in that session's description.
    auto byProtocol = finished(1'000);
    byProtocol.program.protocol_id = "qv7_metabolic";
    put(byProtocol);
    auto byMarker = finished(2'000);
    byMarker.program.planned_id = "p-9";
    put(byMarker);
    api::PlanSession session;
    session.description = "Visita 2\nProtocolo TALDO: qv7_metabolic";
    // The session has to be stored under the key the outbox worker builds for "p-9"; under another
    // key the marker would not be found.
    runtime::syncWait(app().cache()->put(sync::OutboxWorker::sessionKey("p-9"), session));

    ResultsModel results;
    app().setSelectedRideId(byProtocol.id);
    load(results);
    EXPECT_TRUE(results.isMetabolicVisit());
    app().setSelectedRideId(byMarker.id);
    load(results);
    EXPECT_TRUE(results.isMetabolicVisit());
    // A plain ride loaded last shows that the flag is worked out again at each load and does not
    // stick from the visits before it.
    auto plain = put(finished(3'000));
    app().setSelectedRideId(plain.id);
    load(results);
    EXPECT_FALSE(results.isMetabolicVisit());
}

TEST_F(ResultsModelTest, PollingFollowsTheUploadThenFetchesOnceAndStops)
{
    signedInBefore();
    server.route("GET", "/api/v1/trainer/rides/act-77", Reply::json(200, detailJson));
    server.route("GET", "/api/v1/metabolic/activities/act-77", Reply::json(200, fuelJson));
    auto record = put(finished(1'000));
    auto item = queueRow(record, OutboxState::pending);
    app().setSelectedRideId(record.id);

    ResultsModel results;
    load(results);
    EXPECT_EQ(results.uploadState().kind, UploadState::queued);
    EXPECT_TRUE(results.uploadBusy());
    EXPECT_TRUE(results.isPolling());

    setRow(item, OutboxState::inFlight);
    // One millisecond short of the two-second interval, the model must still show the old state
    // although the row has already changed.
    clock->advance(1999ms);
    EXPECT_EQ(results.uploadState().kind, UploadState::queued);
    clock->advance(1ms);
    taldo::test::pumpUntil([&] { return results.uploadState().kind == UploadState::uploading; });

    setRow(item, OutboxState::done);
    // The ride is marked synced with its activity id before the clock moves, so that the next
    // reading finds both the finished item and the id to fetch with.
    runtime::syncWait(app().rides()->change(record.id, [](store::RideRecord &r) {
        r.state = RideState::synced;
        r.activityId = "act-77";
    }));
    clock->advance(2s);
    // Fuel is the value to wait for; the remote detail is checked once it has arrived.
    taldo::test::pumpUntil([&] { return results.fuel().has_value(); });
    EXPECT_EQ(results.uploadState().kind, UploadState::uploaded);
    ASSERT_TRUE(results.remote());
    EXPECT_EQ(results.remote()->np_w, 212.5);
    // Ten seconds would be five more polling intervals. The counts staying at one show that
    // nothing is fetched again.
    clock->advance(10s);
    EXPECT_EQ(requestsTo("/api/v1/trainer/rides/act-77"), 1u);
    EXPECT_EQ(requestsTo("/api/v1/metabolic/activities/act-77"), 1u);
}

TEST_F(ResultsModelTest, LeavingTheScreenStopsPollingUntilTheNextLoad)
{
    auto record = put(finished(1'000));
    auto item = queueRow(record, OutboxState::pending);
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    ASSERT_TRUE(results.isPolling());
    results.stopLivePolling();
    EXPECT_FALSE(results.isPolling());
    // After stopLivePolling a direct start has no effect, so work that finishes late cannot bring
    // the polling back once the screen is gone. A new load lifts this.
    results.startLivePolling(app());
    EXPECT_FALSE(results.isPolling()) << "gone: nothing starts";
    setRow(item, OutboxState::inFlight);
    // Two full intervals pass and the changed row goes unseen, which proves that no timer is left
    // running.
    clock->advance(4s);
    EXPECT_EQ(results.uploadState().kind, UploadState::queued);
    load(results);
    EXPECT_TRUE(results.isPolling());
    EXPECT_EQ(results.uploadState().kind, UploadState::uploading);
}

TEST_F(ResultsModelTest, OfflineNoServerCall)
{
    signedInBefore();
    // This must come before `finished`, which starts the app.
    onlineAtStart = false;
    auto record = finished(1'000, RideState::synced);
    record.activityId = "act-77";
    put(record);
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    EXPECT_FALSE(results.remote());
    EXPECT_FALSE(results.fuel());
    // Skipping the calls while offline is not an error, so no problem is recorded either.
    EXPECT_TRUE(results.remoteProblems().empty());
}

// The first save queues the upload and follows it; once the upload failed,
// saving again sends it again as a retry.
TEST_F(ResultsModelTest, SaveQueuesAndFollowsTheUploadThenRetriesItOnceItFailed)
{
    signedInBefore();
    // The replies are used in order: the first upload is held open until the test answers it, and
    // the retry gets the 201.
    server.route("POST", "/api/v1/trainer/activities",
                 std::vector<Reply>{Reply::held(), Reply::json(201, uploadedJson)});
    server.route("GET", "/api/v1/trainer/rides/act-77", Reply::json(200, detailJson));
    server.route("GET", "/api/v1/metabolic/activities/act-77", Reply::json(200, fuelJson));
    auto record = put(finished(1'000));
    // The upload needs a real file at the path that `finished` only named.
    std::ofstream(*record.fitPath, std::ios::binary) << "fit";
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    ASSERT_EQ(results.uploadState().kind, UploadState::none);
    ASSERT_FALSE(results.isPolling());

    // The task runs up to its first wait as soon as it is called, so the busy mark can be checked
    // before syncWait finishes it.
    auto saving = results.save(app());
    EXPECT_EQ(results.busy(), "save");
    runtime::syncWait(std::move(saving));
    EXPECT_FALSE(results.busy());
    EXPECT_FALSE(results.message());
    EXPECT_EQ(results.record()->state, RideState::syncPending);
    EXPECT_EQ(results.uploadState().kind, UploadState::queued);
    EXPECT_TRUE(results.isPolling());

    // Once the server holds the request, the item is known to be in flight, and the next reading
    // must show it as uploading.
    taldo::test::pumpUntil([&] { return server.heldCount() == 1; });
    nextPoll(results, UploadState::uploading);
    server.answerHeld(Reply::json(422, R"({"title":"Unprocessable","detail":"FIT dañado"})"));
    itemUntil(record.id, OutboxState::failed);
    nextPoll(results, UploadState::failed);
    // The text shown is the detail from the server's 422 body, not its title.
    EXPECT_EQ(results.uploadState().text, "FIT dañado");
    // A reading that finds the upload failed ends the polling, as no further change is expected
    // without a retry.
    taldo::test::pumpUntil([&] { return !results.isPolling(); });

    saving = results.save(app());
    EXPECT_EQ(results.busy(), "retry");
    // The card turns to queued at once, before any reading of the outbox, so the old failure does
    // not linger while the retry runs.
    EXPECT_EQ(results.uploadState().kind, UploadState::queued);
    // The first save returned once the upload was queued; the retry returns after the upload has
    // ended and the server's data is in.
    runtime::syncWait(std::move(saving));
    EXPECT_FALSE(results.busy());
    EXPECT_EQ(results.uploadState().kind, UploadState::uploaded);
    EXPECT_EQ(results.record()->activityId, "act-77");
    ASSERT_TRUE(results.remote());
    EXPECT_EQ(results.remote()->np_w, 212.5);
    EXPECT_EQ(requestsTo("/api/v1/trainer/activities"), 2u);
    EXPECT_EQ(runtime::syncWait(app().outbox()->all()).size(), 1u) << "the same item was sent again";
}

TEST_F(ResultsModelTest, ARefusedSaveShowsWhyAndDoesNotPoll)
{
    auto record = put(finished(1'000));
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    // Nobody is signed in, so queueing is refused. The reason becomes an error message (the
    // `true`), and no outbox row is left behind to be sent later.
    runtime::syncWait(results.save(app()));
    EXPECT_EQ(results.message(), (ResultsModel::Message{"Inicia sesión para guardar la sesión en TALDO.", true}));
    EXPECT_FALSE(results.busy());
    EXPECT_FALSE(results.isPolling());
    EXPECT_TRUE(runtime::syncWait(app().outbox()->all()).empty());
}

TEST_F(ResultsModelTest, ThresholdTestEvaluatesRegistersAndPullsIdentity)
{
    signedInBefore();
    server.route("GET", "/api/v1/trainer/rides/act-77", Reply::json(200, detailJson));
    // The fuel request fails on purpose: its problem is kept under its own key and must not stop
    // the evaluation from loading. Without a detail in the body, the title is the text shown.
    server.route("GET", "/api/v1/metabolic/activities/act-77", Reply::json(503, R"({"title":"Unavailable"})"));
    const QByteArray evaluation = R"({"activity_id":"act-77","on":"2024-03-04","protocol_id":"ramp","sport":"bike",)"
                                  R"("valid":true,"confidence":0.75,"issues":[],"results":[],"segments":[]})";
    server.route("POST", "/api/v1/calibration/evaluate", Reply::json(200, evaluation));
    server.route("POST", "/api/v1/calibration/register",
                 Reply::json(200, R"({"evaluation":)" + evaluation +
                                      R"(,"recalc_from":"2024-03-04","recalc_queued":true,"versions":[]})"));
    auto record = finished(1'000, RideState::synced);
    record.activityId = "act-77";
    record.program.kind = "test";
    record.program.protocol_id = "ramp";
    put(record);
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    ASSERT_TRUE(results.isTest());
    // For a ride of kind "test", load itself asks for the evaluation; registering it is a separate
    // step taken by the athlete.
    ASSERT_TRUE(results.evaluation());
    EXPECT_TRUE(results.evaluation()->valid);
    EXPECT_EQ(results.remoteProblems().at("fuel"), "Unavailable");

    // Starting signed in may already have asked for the identity, so the test compares with the
    // count so far instead of expecting a fixed number.
    const auto identityBefore = requestsTo("/api/v1/me");
    runtime::syncWait(results.registerTest(app()));
    ASSERT_TRUE(results.message());
    EXPECT_EQ(*results.message(), (ResultsModel::Message{"Umbral registrado.", false}));
    EXPECT_TRUE(results.registered());
    EXPECT_FALSE(results.busy());
    EXPECT_EQ(requestsTo("/api/v1/calibration/register"), 1u);
    EXPECT_GT(requestsTo("/api/v1/me"), identityBefore) << "the new thresholds are pulled";
}

TEST_F(ResultsModelTest, ARetryKeepsPollingThroughFailuresUntilItEnds)
{
    signedInBefore();
    // Holding the reply keeps the retry waiting, which gives the test time to change the row
    // underneath it.
    server.route("POST", "/api/v1/trainer/activities", Reply::held());
    auto record = put(finished(1'000));
    std::ofstream(*record.fitPath, std::ios::binary) << "fit";
    auto item = queueRow(record, OutboxState::failed);
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    ASSERT_EQ(results.uploadState().kind, UploadState::failed);

    auto retrying = results.retry(app());
    EXPECT_EQ(results.busy(), "retry");
    EXPECT_EQ(results.uploadState().kind, UploadState::queued);
    taldo::test::pumpUntil([&] { return server.heldCount() == 1; });

    // While the retry waits for the platform, a failed reading does not end the polling.
    setRow(item, OutboxState::failed);
    // Outside a retry this reading would end the polling, as the save test shows; the following
    // change to uploading proves that it went on.
    clock->advance(2s);
    taldo::test::pumpUntil([&] { return results.uploadState().kind == UploadState::failed; });
    // The item is put back in flight, its true state while the server still holds the request.
    setRow(item, OutboxState::inFlight);
    clock->advance(2s);
    taldo::test::pumpUntil([&] { return results.uploadState().kind == UploadState::uploading; });

    server.answerHeld(Reply::json(422, R"({"title":"Unprocessable","detail":"FIT dañado"})"));
    // The retry ends with the server's refusal, and its reason is on the card without waiting for
    // another reading.
    runtime::syncWait(std::move(retrying));
    EXPECT_FALSE(results.busy());
    EXPECT_EQ(results.uploadState().kind, UploadState::failed);
    EXPECT_EQ(results.uploadState().text, "FIT dañado");

    // The first cycle after the retry finds it still failed and ends the
    // polling: a later change of the row is not seen until the next load.
    clock->advance(2s);
    taldo::test::pumpUntil([&] { return !results.isPolling(); });
    setRow(item, OutboxState::inFlight);
    // Three intervals pass without the model noticing the changed row.
    clock->advance(6s);
    EXPECT_EQ(results.uploadState().kind, UploadState::failed);
}

TEST_F(ResultsModelTest, VisitWithFiveAcceptedTrialsPreviewsAndSavesItsProfile)
{
    using namespace api::testing;
    signedInBefore();
    Json profile = metabolicProfile();
    // Six trials are built: the first five are accepted and belong to other activities, and the
    // sixth is this ride's own and is not accepted. Durations run from 180 to 480 s.
    for (int i = 0; i < 6; ++i) {
        Json trial = metabolicTrial();
        trial["activity_id"] = i == 5 ? "act-77" : "act-" + std::to_string(i);
        trial["duration_s"] = 180 + i * 60;
        if (i < 5)
            trial["accepted"] = true;
        profile["trials"].push_back(trial);
    }
    Json state = metabolicState();
    // The model reads its trials from this recalculated profile inside the metabolic state.
    state["recalculated"] = profile;
    const QByteArray stateJson = QByteArray::fromStdString(core::json::dump(state));
    const QByteArray profileJson = QByteArray::fromStdString(core::json::dump(profile));
    server.route("GET", "/api/v1/trainer/rides/act-77", Reply::json(200, detailJson));
    server.route("GET", "/api/v1/metabolic/activities/act-77", Reply::json(200, fuelJson));
    server.route("GET", "/api/v1/metabolic", Reply::json(200, stateJson));
    server.route("POST", "/api/v1/metabolic/preview", Reply::json(200, profileJson));
    server.route("POST", "/api/v1/metabolic/profiles", Reply::json(200, profileJson));

    auto record = finished(1'000, RideState::synced);
    record.activityId = "act-77";
    record.program.protocol_id = "qv7_metabolic";
    put(record);
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    ASSERT_TRUE(results.isMetabolicVisit());
    ASSERT_TRUE(results.metabolic());
    EXPECT_EQ(results.trials().size(), 6u);
    EXPECT_EQ(results.acceptedTrials().size(), 5u);
    ASSERT_TRUE(results.rideTrial()) << "the ride's own trial, accepted or not";
    EXPECT_EQ(results.rideTrial()->activity_id, "act-77");

    // A preview changes nothing on the server side of the model: it fills `preview` but leaves
    // `savedProfile` empty and gives no message. Saving is the next, separate call.
    runtime::syncWait(results.previewProfile(app()));
    EXPECT_TRUE(results.preview());
    EXPECT_FALSE(results.savedProfile());
    EXPECT_FALSE(results.message());
    runtime::syncWait(results.saveProfile(app()));
    EXPECT_TRUE(results.savedProfile());
    EXPECT_EQ(results.message(), (ResultsModel::Message{"Perfil metabólico ajustado.", false}));
    EXPECT_FALSE(results.busy());

    const auto &sent = server.requests();
    const auto preview = std::find_if(sent.begin(), sent.end(),
                                      [](const auto &r) { return r.path() == "/api/v1/metabolic/preview"; });
    ASSERT_NE(preview, sent.end());
    const Json body = J(preview->body.toStdString());
    // Of the six trials just the five accepted ones are sent, and the verdict itself is stripped
    // from them.
    EXPECT_EQ(body["trials"].size(), 5u);
    EXPECT_EQ(body["sport"], "cycling");
    EXPECT_FALSE(body["trials"][0].contains("accepted"));
}

TEST_F(ResultsModelTest, DiscardRemovesTheRideItsSamplesAndItsFiles)
{
    auto record = put(finished(1'000));
    const auto kept = put(finished(2'000));
    // Both rides get chunks 0 and 1, so a deletion that reached too far would show in the other
    // ride's samples.
    for (const auto &ride : {record, kept})
        for (std::int64_t seq = 0; seq < 2; ++seq)
            runtime::syncWait(app().rides()->appendChunk(ride.id, seq, {core::FitSample{}}));
    std::ofstream(*record.fitPath) << "fit";
    // The journal is a second file of the ride, found by ride id and athlete id rather than
    // through the record's FIT path.
    const auto journal = store::Paths::journal(record.id, record.athleteId);
    std::ofstream(journal) << "{}";
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    runtime::syncWait(results.discard(app()));
    EXPECT_FALSE(fs::exists(*record.fitPath));
    EXPECT_FALSE(fs::exists(journal));
    // The selection is cleared as well, since it would otherwise point to a ride that no longer
    // exists.
    EXPECT_FALSE(app().selectedRideId());
    EXPECT_FALSE(results.record());
    const std::string other = hexOf(kept.id);
    EXPECT_EQ(sqlite(store::Paths::database(app().athleteId()),
                     "SELECT 'ride ' || lower(hex(id)) FROM ride; "
                     "SELECT 'chunk ' || lower(hex(rideId)) || ' ' || seq FROM ride_chunk ORDER BY rideId, seq;"),
              "ride " + other + "\nchunk " + other + " 0\nchunk " + other + " 1\n")
        << "the other ride keeps its row and samples";
}

TEST_F(ResultsModelTest, DiscardIsRefusedWhileTheUploadRuns)
{
    auto record = put(finished(1'000));
    app().setSelectedRideId(record.id);
    ResultsModel results;
    load(results);
    // The state changes in the store after the load, so the refusal must rest on the stored ride
    // and not on the state that load saw.
    runtime::syncWait(app().rides()->change(record.id, [](store::RideRecord &r) { r.state = RideState::syncPending; }));
    results.setConfirmDiscard(true);
    runtime::syncWait(results.discard(app()));
    ASSERT_TRUE(results.message());
    EXPECT_EQ(results.message()->text, "Espera a que termine la subida.");
    // The open confirmation closes even though the discard was refused, and the ride stays stored.
    EXPECT_FALSE(results.confirmDiscard());
    EXPECT_TRUE(runtime::syncWait(app().rides()->get(record.id)));
}

} // namespace
} // namespace taldo::app::test

namespace taldo::app::test {
namespace {

// Reads the file byte for byte, whitespace included. A file that cannot be opened gives an empty
// string.
std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The path is taken by value so that the coroutine keeps its own copy.
QCoro::Task<FileChoice> answer(std::optional<fs::path> path) { co_return FileChoice{path, std::nullopt}; }

// Replaces the save panel with one that answers from `saveTo` and records what it was asked, so
// exports run without a window.
class ExportTest : public AppFixture {
protected:
    ExportTest()
    {
        // Set in the constructor, ahead of any call to started(). `saveTo` is read when the panel
        // is asked, so a test can change the answer between exports.
        chooseFile = [this](SavePanel panel) {
            panels.push_back(panel);
            return answer(saveTo);
        };
    }

    // Where the save panel answers (nothing: cancelled), and what it was asked.
    std::optional<fs::path> saveTo;
    std::vector<SavePanel> panels;
};

TEST_F(ExportTest, ReplacesTheFileOnlyWhenTheCopySucceeds)
{
    AppModel &app = started();
    auto record = ride();
    record.fitPath = (fs::path(dir.path().toStdString()) / "ride.fit").string();
    std::ofstream(*record.fitPath, std::ios::binary) << "new ride bytes";
    const fs::path destination = fs::path(dir.path().toStdString()) / "export" / "mine.fit";
    fs::create_directories(destination.parent_path());
    std::ofstream(destination, std::ios::binary) << "the athlete's old file";

    saveTo.reset();
    // No error text comes back for a cancelled panel, the same result as for a successful export,
    // so the destination file has to be checked as well.
    EXPECT_EQ(runtime::syncWait(app.exportFIT(record)), std::nullopt) << "cancelled";
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0], (SavePanel{"Exportar .fit", "Exportar", "ride.fit", FileFilter{"FIT (.fit)", {"fit"}}}));
    EXPECT_EQ(bytesOf(destination), "the athlete's old file");

    saveTo = destination;
    EXPECT_EQ(runtime::syncWait(app.exportFIT(record)), std::nullopt);
    EXPECT_EQ(bytesOf(destination), "new ride bytes");

    // A source that cannot be read: the old file stays whole.
    std::ofstream(destination, std::ios::binary) << "kept";
    // A folder takes the place of the source file: the path still exists, so the export gets past
    // the missing-file refusal and fails at the copy.
    fs::remove(*record.fitPath);
    fs::create_directory(*record.fitPath);
    const auto failure = runtime::syncWait(app.exportFIT(record));
    ASSERT_TRUE(failure);
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix;
    // the rest of the text comes from the failure itself.
    EXPECT_EQ(failure->rfind("No se pudo exportar: ", 0), 0u) << *failure;
    EXPECT_EQ(bytesOf(destination), "kept");
}

// The results page's export, a folder that cannot be written first and then
// a good one: the failure shows on the card, and the export that goes
// through leaves no failure line behind. A new failure shows again.
TEST_F(ExportTest, EachExportsOutcomeReplacesTheLastOnTheCard)
{
    AppModel &app = started();
    auto record = ride();
    record.athleteId = app.athleteId();
    record.startedAtMs = 1'000;
    record.fitPath = (fs::path(dir.path().toStdString()) / "ride.fit").string();
    std::ofstream(*record.fitPath, std::ios::binary) << "ride bytes";
    // The screen finds the ride through its selected id, so it has to be in the store, unlike in
    // the tests that pass the record straight to exportFIT.
    runtime::syncWait(app.rides()->upsert(record));
    // A folder that cannot be written, whoever runs the test: a file stands where it should be.
    const fs::path blocked = fs::path(dir.path().toStdString()) / "blocked";
    std::ofstream(blocked) << "a file, not a folder";
    const fs::path good = fs::path(dir.path().toStdString()) / "good" / "mine.fit";
    fs::create_directories(good.parent_path());

    ResultsScreen screen;
    screen.setApp(&app);
    screen.shown();
    app.setSelectedRideId(record.id);
    taldo::test::pumpUntil([&] { return screen.showsDetail(); });
    // Reads the card anew at each call. With no message the value is invalid rather than an empty
    // text, and that is what the waits below test.
    const auto line = [&] { return screen.uploadCard().value("message"); };
    ASSERT_FALSE(line().isValid());

    saveTo = blocked / "mine.fit";
    screen.exportFit();
    taldo::test::pumpUntil([&] { return line().isValid(); });
    EXPECT_TRUE(line().toString().startsWith(QStringLiteral("No se pudo exportar: "))) << line().toString().toStdString();
    EXPECT_TRUE(screen.uploadCard().value("messageIsError").toBool());

    saveTo = good;
    screen.exportFit();
    // The earlier failure is still on the card when the second export starts, so the wait needs
    // both the file and the cleared line.
    taldo::test::pumpUntil([&] { return fs::exists(good) && !line().isValid(); });
    EXPECT_EQ(bytesOf(good), "ride bytes");
    EXPECT_FALSE(screen.uploadCard().value("messageIsError").toBool());

    saveTo = blocked / "mine.fit";
    screen.exportFit();
    taldo::test::pumpUntil([&] { return line().isValid(); });
    EXPECT_TRUE(line().toString().startsWith(QStringLiteral("No se pudo exportar: ")));
    EXPECT_EQ(panels.size(), 3u);
}

TEST_F(ExportTest, RefusedWhileRecordingOrWithoutAFile)
{
    AppModel &app = started();
    auto record = ride();
    record.fitPath = (fs::path(dir.path().toStdString()) / "missing.fit").string();
    // The path is set but no file stands there; a record without a path gets the same answer.
    EXPECT_EQ(runtime::syncWait(app.exportFIT(record)), "No se encontró el archivo FIT.");
    record.fitPath.reset();
    EXPECT_EQ(runtime::syncWait(app.exportFIT(record)), "No se encontró el archivo FIT.");
    host.recording = true;
    // The record still has no path here, yet the answer is about the recording, so that check
    // comes first.
    EXPECT_EQ(runtime::syncWait(app.exportFIT(record)), "Disponible al terminar el entrenamiento.");
    // All three refusals happen before the athlete is asked for a destination.
    EXPECT_TRUE(panels.empty());
}

TEST_F(ExportTest, QueueRefusals)
{
    AppModel &app = started();
    auto record = ride();
    record.fitPath.reset();
    // Nobody is signed in here either, so this answer shows that the file path is checked before
    // the sign-in.
    EXPECT_EQ(runtime::syncWait(app.queueUpload(record)), "Esta sesión no tiene archivo FIT.");
    EXPECT_EQ(runtime::syncWait(app.queueUpload(ride())), "Inicia sesión para guardar la sesión en TALDO.");
}

// The choice goes by state first and by time second: a live item for the ride wins over a newer
// finished one, and among finished ones the latest update wins.
TEST(UploadItem, LivesFirstThenTheLatestDone)
{
    const auto id = ride().id;
    const auto item = [&](store::OutboxState state, double updated, std::optional<core::Uuid> rideId = {}) {
        const sync::UploadRidePayload payload{rideId.value_or(id), "/x.fit", std::nullopt, std::nullopt};
        const std::string json = core::json::encodeText(payload);
        return store::OutboxItem(core::Uuid::random(), store::OutboxKind::uploadRide,
                                 store::sql::Bytes(json.begin(), json.end()), 0, std::nullopt, std::nullopt, state,
                                 core::Instant{0}, core::Instant{updated});
    };
    auto undecodable = item(store::OutboxState::pending, 9);
    // A lone brace is not valid JSON. The item is live and, at 9, the newest, so it would win if
    // undecodable payloads were not skipped.
    undecodable.payload = {'{'};
    const auto doneEarly = item(store::OutboxState::done, 1);
    const auto doneLate = item(store::OutboxState::done, 5);
    const auto pending = item(store::OutboxState::pending, 2);
    const auto other = item(store::OutboxState::pending, 3, core::Uuid::random());
    // The pending item updated at 2 beats the finished one updated at 5.
    EXPECT_EQ(AppModel::pickUploadItem({undecodable, doneEarly, pending, doneLate}, id), pending);
    // With no live item for this ride the finished one at 5 beats the one at 1, and another ride's
    // pending item does not count.
    EXPECT_EQ(AppModel::pickUploadItem({doneEarly, doneLate, other}, id), doneLate);
    EXPECT_EQ(AppModel::pickUploadItem({undecodable, other}, id), std::nullopt);
}

} // namespace
} // namespace taldo::app::test
