/*
 * Tests the pane of one planned session: what it shows from the cache and from the server, and
 * what its actions to train, save, edit and delete leave behind. A pane takes its entry from a
 * loaded plan model, then load() fills in the session and the program, and the actions run after
 * that. Results are read where they land: the pending launch of the app model, the library, the
 * outbox, the reloaded plan and the message under the actions. Guests and offline starts show what
 * works without the server; athletes with scripted replies show how its answers and failures reach
 * the pane.
 */
#include "PlanAppFixture.h"

#include "app/models/PlanModel.h"
#include "app/screens/plan/SessionDetailModel.h"
#include "store/LibraryRepository.h"

#include <QSignalSpy>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

class SessionDetail : public PlanAppFixture {
protected:
    // A pane of `id` over a plan loaded from the cache.
    std::unique_ptr<SessionDetailModel> pane(AppModel &app, const std::string &id)
    {
        // The plan is loaded before the pane gets its item, because the pane reads the calendar
        // entry from it: whether a session has structure is known from there before load() runs.
        // The id is also selected in the plan, as a tap would do, so that a deletion has a
        // selection to clear.
        await(plan.load(app));
        plan.setSelectedId(id);
        auto model = std::make_unique<SessionDetailModel>();
        model->setApp(&app);
        model->setPlan(&plan);
        model->setItemId(QString::fromStdString(id));
        return model;
    }

    static std::string message(const SessionDetailModel &m) { return m.messageText().toStdString(); }

    // The panes keep a pointer to this plan. As a member of the fixture it outlives the panes that
    // a test body owns.
    PlanModel plan{at("2024-03-13T10:00:00Z")};
};

TEST_F(SessionDetail, CachedFirstThenTheServers)
{
    AppModel &app = athlete();
    seed(app);
    auto fresh = fixture<api::PlanSession>("session-umbral.json");
    fresh.name = "Umbral del servidor";
    server.route("GET", "/api/v1/planning/sessions/p-umbral", Reply::held());
    auto detail = pane(app, "p-umbral");
    // The pane counts as loading as soon as it has its item, before load() is called, so it does
    // not look finished while it is still empty.
    EXPECT_TRUE(detail->loading());
    bool loaded = false;
    runtime::detach(
        [&]() -> QCoro::Task<void> {
            co_await detail->load();
            loaded = true;
        },
        "load");
    // With the request held, what follows up to answerHeld is what the pane shows from the cache
    // alone.
    taldo::test::pumpUntil([&] { return server.heldCount() == 1; });
    EXPECT_EQ(detail->title(), "Umbral 2x20") << "the cached session while the server is asked";
    EXPECT_TRUE(detail->program()) << "the cached program at the FTP in force";
    EXPECT_TRUE(detail->structure());
    EXPECT_TRUE(detail->hasChart());
    EXPECT_EQ(detail->thresholds().size(), 1) << "the program's";
    EXPECT_EQ(detail->notes(), "Calienta bien.\nDos bloques al umbral.");
    EXPECT_EQ(detail->steps().size(), 5);
    EXPECT_EQ(detail->duration(), QVariant("1:00:00"));
    EXPECT_EQ(detail->tss(), QVariant("73"));
    EXPECT_EQ(detail->intensity(), QVariant("0.85"));
    EXPECT_EQ(detail->planLine(), "Plan: Base de primavera");
    // The day reads as today because the session's date, 2024-03-13, is the plan's own today.
    EXPECT_EQ(detail->dayLabel(), "Hoy");
    server.answerHeld(okJson(fresh));
    taldo::test::pumpUntil([&] { return loaded; });
    EXPECT_EQ(detail->title(), "Umbral del servidor");
    EXPECT_FALSE(detail->loading());
    EXPECT_EQ(message(*detail), "");
}

TEST_F(SessionDetail, RefusedRefreshIsSilentWithACachedCopy)
{
    AppModel &app = athlete();
    seed(app);
    // Both sessions are refused with 404; the difference is that p-umbral has a cached copy to
    // fall back on and p-rodaje has none. For p-rodaje the reply's detail is shown, not its title.
    server.route("GET", "/api/v1/planning/sessions/p-umbral", Reply::json(404, R"({"title":"No existe"})"));
    server.route("GET", "/api/v1/planning/sessions/p-rodaje",
                 Reply::json(404, R"({"title":"No existe","detail":"La sesión ya no está."})"));
    auto umbral = pane(app, "p-umbral");
    await(umbral->load());
    EXPECT_EQ(message(*umbral), "") << "the cached copy stays";
    EXPECT_EQ(umbral->title(), "Umbral 2x20");

    auto rodaje = pane(app, "p-rodaje");
    await(rodaje->load());
    EXPECT_EQ(message(*rodaje), "La sesión ya no está.");
    EXPECT_TRUE(rodaje->messageIsError());
}

TEST_F(SessionDetail, StructureNotesWhileLoadingAndAfter)
{
    // Set before guest() makes the app model, so that the model starts without a network instead
    // of losing it later.
    onlineAtStart = false;
    AppModel &app = guest();
    seed(app);
    // The calendar entry stays in the cache and still says that the session is structured. That is
    // why the pane can report the structure as missing instead of taking the session for a plain
    // one.
    await(app.cache()->remove(kUmbralSession));
    await(app.cache()->remove(kUmbralProgram));

    auto structured = pane(app, "p-umbral");
    EXPECT_EQ(structured->blocksNote(), "") << "nothing while loading";
    await(structured->load());
    EXPECT_EQ(structured->blocksNote(), "Estructura faltante: sin conexión y sin copia en caché.");
    EXPECT_EQ(message(*structured), "") << "offline, nothing was asked";
    EXPECT_FALSE(structured->trainEnabled()) << "structured, no program, offline";

    // No load() is awaited for this pane: the calendar entry alone settles the note and the train
    // button.
    auto plain = pane(app, "p-rodaje");
    EXPECT_EQ(plain->blocksNote(), "Sesión sin estructura.") << "at once";
    EXPECT_TRUE(plain->trainEnabled());
}

TEST_F(SessionDetail, ABadStructureLeavesNothingToSave)
{
    AppModel &app = guest();
    seed(app);
    auto odd = fixture<api::PlanSession>("session-umbral.json");
    // A step of an unknown kind makes the whole structure unreadable, so there is no workout to
    // save. The chart does not depend on it, since it is drawn from the program, which has its own
    // cache entry.
    odd.structure = {{{"kind", api::JSONValue("sprint")}}};
    await(app.cache()->put(kUmbralSession, odd));
    auto detail = pane(app, "p-umbral");
    await(detail->load());
    EXPECT_FALSE(detail->structure());
    EXPECT_FALSE(detail->saveEnabled());
    EXPECT_TRUE(detail->hasChart()) << "the program still draws";
}

TEST_F(SessionDetail, TrainWithTheCachedProgram)
{
    AppModel &app = guest();
    seed(app);
    auto detail = pane(app, "p-umbral");
    await(detail->load());
    await(detail->train());
    ASSERT_TRUE(app.pendingLaunch());
    EXPECT_EQ(app.pendingLaunch()->program, fixture<core::TrainerProgram>("program-umbral-250.json"));
    EXPECT_EQ(app.pendingLaunch()->plannedId, "p-umbral");
    EXPECT_EQ(app.pendingLaunch()->protocolId, std::nullopt);
    EXPECT_FALSE(app.pendingLaunch()->isMetabolicVisit);
    EXPECT_EQ(app.route(), Route::workout);
    EXPECT_FALSE(detail->busy());
    // The session and the program both came from the cache, so training as a guest sends no
    // request.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SessionDetail, VisitFlagAndProtocolOfATest)
{
    AppModel &app = guest();
    seed(app);
    auto visit = fixture<api::PlanSession>("session-umbral.json");
    visit.id = "p-test";
    // The description and the program below both name qv7_metabolic, while the calendar entry has
    // ramp. The launch must take the entry's protocol and still be marked as a metabolic visit, so
    // the flag does not follow from the launched protocol.
    visit.description = "Visita 1\nProtocolo TALDO: qv7_metabolic";
    await(app.cache()->put("planned.session.p-test", visit));
    auto program = fixture<core::TrainerProgram>("program-umbral-250.json");
    program.protocol_id = "qv7_metabolic";
    // The key is made of the session id and the FTP in force, 250 W here; under another number the
    // pane would not find the program.
    await(app.cache()->put("program.p-test.250", program));
    auto detail = pane(app, "p-test");
    await(detail->load());
    await(detail->train());
    EXPECT_TRUE(app.pendingLaunch()->isMetabolicVisit);
    EXPECT_EQ(app.pendingLaunch()->protocolId, "ramp") << "the calendar entry's protocol first";
}

TEST_F(SessionDetail, AFreeRideOfflineForASessionWithoutStructure)
{
    onlineAtStart = false;
    AppModel &app = guest();
    seed(app);
    auto detail = pane(app, "p-rodaje");
    await(detail->load());
    ASSERT_TRUE(detail->trainEnabled());
    await(detail->train());
    ASSERT_TRUE(app.pendingLaunch());
    EXPECT_EQ(app.pendingLaunch()->program.title, "Rodaje libre");
    // The free ride is made without any download and is dated on the session's day.
    EXPECT_EQ(app.pendingLaunch()->program.on, "2024-03-13");
    EXPECT_EQ(app.pendingLaunch()->plannedId, "p-rodaje");
    EXPECT_EQ(app.pendingLaunch()->protocolId, std::nullopt);
}

// An older outcome shown under the actions must not hide why a new press of
// "Entrenar" fails.
TEST_F(SessionDetail, TrainFailureIsShownAfterAnOlderMessage)
{
    onlineAtStart = false;
    AppModel &app = guest();
    seed(app);
    // Just the program goes; the session keeps its structure. Saving to the library needs only
    // that structure and succeeds offline, which leaves the older message, while training needs
    // the program and cannot fetch it.
    await(app.cache()->remove(kUmbralProgram));
    auto detail = pane(app, "p-umbral");
    await(detail->load());
    await(detail->saveToLibrary());
    ASSERT_EQ(message(*detail), "Guardado en Biblioteca.");
    await(detail->train());
    EXPECT_EQ(message(*detail), "Sin descargar: conéctate para bajar el programa.");
    EXPECT_TRUE(detail->messageIsError());
    EXPECT_FALSE(app.pendingLaunch());
    EXPECT_FALSE(detail->busy());
}

TEST_F(SessionDetail, TrainDownloadFailureShowsTheProblem)
{
    AppModel &app = athlete();
    seed(app);
    await(app.cache()->remove(kUmbralProgram));
    // The connection breaks after the request was read, so there is no HTTP status to report. The
    // pane must word this as a lost connection although the app still counts as online.
    server.route("GET", "/api/v1/trainer/program", Reply::resetting(Reply::Reset::afterReading));
    // The session itself is answered, so load() leaves no message of its own and the text checked
    // below comes from the download that train() tried.
    server.route("GET", "/api/v1/planning/sessions/p-umbral", okJson(fixture<api::PlanSession>("session-umbral.json")));
    auto detail = pane(app, "p-umbral");
    await(detail->load());
    EXPECT_TRUE(detail->trainEnabled()) << "online and signed in";
    await(detail->train());
    EXPECT_EQ(message(*detail), "Sin conexión. Inténtalo de nuevo.");
    EXPECT_FALSE(app.pendingLaunch());
}

TEST_F(SessionDetail, SavedTwiceIsTwoWorkouts)
{
    AppModel &app = guest();
    seed(app);
    auto detail = pane(app, "p-umbral");
    await(detail->load());
    ASSERT_TRUE(detail->saveEnabled());
    await(detail->saveToLibrary());
    await(detail->saveToLibrary());
    const auto saved = await(app.library()->all());
    std::vector<core::LibraryWorkout> copies;
    // The library may hold workouts of other origins, so only the copies saved from the plan are
    // counted.
    for (const auto &w : saved)
        if (w.origin == core::WorkoutOrigin::taldo)
            copies.push_back(w);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0].id, copies[1].id);
    EXPECT_EQ(copies[0].name, "Umbral 2x20");
    EXPECT_TRUE(copies[0].tags.empty());
}

TEST_F(SessionDetail, DeleteClosesThePane)
{
    AppModel &app = guest();
    seed(app);
    auto detail = pane(app, "p-rodaje");
    await(detail->load());
    detail->setConfirmDelete(true);
    await(detail->remove());
    EXPECT_EQ(plan.selectedId(), std::nullopt);
    // The day held two sessions. One is left after the reload, which shows that the deletion has
    // reached the cached calendar before the queue is sent.
    EXPECT_EQ(plan.planned().at("2024-03-13").size(), 1u) << "the plan was loaded again";
    EXPECT_EQ(outbox(app).size(), 1u);
}

TEST_F(SessionDetail, DeleteRefusedWithoutAPartition)
{
    // This app model has no open partition, hence no outbox to queue in, and the pane is given no
    // plan either. The deletion must fail with a message and keep its confirmation open.
    AppModel &none = make();
    auto orphan = std::make_unique<SessionDetailModel>();
    orphan->setApp(&none);
    orphan->setItemId("p-umbral");
    orphan->setConfirmDelete(true);
    await(orphan->remove());
    EXPECT_EQ(message(*orphan), "No se pudo poner en cola la eliminación.");
    EXPECT_TRUE(orphan->confirmDelete()) << "the banner stays";
}

TEST_F(SessionDetail, EditQueuedOrIgnored)
{
    AppModel &app = guest();
    seed(app);
    auto detail = pane(app, "p-umbral");
    await(detail->load());
    // Each load of the plan shows as one coveredChanged. The spy is made after the pane's own
    // load, so it counts just the reloads that the edits cause.
    QSignalSpy reloads(&plan, &PlanModel::coveredChanged);
    // A patch without fields ends before anything is queued: no message, no reload and no outbox
    // row.
    await(detail->save({}));
    EXPECT_EQ(message(*detail), "");
    EXPECT_EQ(reloads.count(), 0) << "an empty edit does not reload the plan";
    EXPECT_TRUE(outbox(app).empty());

    const auto form = detail->editForm();
    EXPECT_EQ(form["name"], QVariant("Umbral 2x20"));
    EXPECT_EQ(form["day"], QVariant("2024-03-13"));
    EXPECT_EQ(form["notes"], QVariant("Calienta bien.\nDos bloques al umbral."));
    EXPECT_EQ(form["key"], QVariant(true));
    api::PlanSessionPatch moved;
    moved.date = "2024-03-14";
    await(detail->save(moved));
    EXPECT_EQ(message(*detail), "Cambio en cola: se enviará a TALDO.");
    EXPECT_FALSE(detail->messageIsError());
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(plan.planned().at("2024-03-14").front().id, "p-umbral");
    // The pane's entry comes from the reloaded plan, so its day follows the move without setting
    // the item again.
    EXPECT_EQ(detail->item().day, "2024-03-14") << "the pane shows the new entry";
}

TEST_F(SessionDetail, NoPartitionGoesStraightToTheRefresh)
{
    // With neither a partition to read nor a network to ask, load() has no source at all. It must
    // still finish and clear the loading flag, with no session and no message.
    onlineAtStart = false;
    AppModel &app = make();
    auto detail = std::make_unique<SessionDetailModel>();
    detail->setApp(&app);
    detail->setPlan(&plan);
    detail->setItemId("p-umbral");
    await(detail->load());
    EXPECT_FALSE(detail->session());
    EXPECT_EQ(message(*detail), "");
    EXPECT_FALSE(detail->loading());
}

} // namespace
} // namespace taldo::app::test
