/*
 * Follows one planned session through the plan screen: the month grid is pulled, a tap selects the
 * session, its pane shows the cached copy and then the server's, and training starts from the
 * cached program. The network then goes away, and an edit and a deletion go to the outbox while
 * the cached plan already shows their effect. The steps build on one another, so their order
 * matters: the last tap finds another session because the first one was moved and deleted. The
 * screen, the panes and the test share one app model and one plan model.
 */
#include "PlanAppFixture.h"

#include "app/screens/plan/CalendarMonth.h"
#include "app/screens/plan/PlanScreenModel.h"
#include "app/screens/plan/SessionDetailModel.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/OutboxPayload.h"
#include "support/HangGuard.h"

#include <QProcess>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// The plan screen of an athlete over March 2024, from the first refresh to a
// ride, an edit and a deletion, in virtual time.
class PlanScenario : public PlanAppFixture {};

TEST_F(PlanScenario, FromTheCalendarToARide)
{
    AppModel &app = athlete();
    // The session, its program and the thresholds are cached but no calendar is, so the first
    // refresh has to pull the grid while the pane still has something to show before the server
    // answers.
    await(app.cache()->put(kUmbralSession, fixture<api::PlanSession>("session-umbral.json")));
    await(app.cache()->put(kUmbralProgram, fixture<core::TrainerProgram>("program-umbral-250.json")));
    await(app.cache()->put("thresholds", fixture<api::ThresholdsOut>("thresholds.json")));
    server.route("GET", "/api/v1/planning/calendar", okJson(fixture<api::PlanCalendar>("calendar-march-2024.json")));
    auto fromServer = fixture<api::PlanSession>("session-umbral.json");
    // The notes are the difference between the server's copy and the cached one, so reading them
    // tells which copy the pane shows.
    fromServer.description = "Notas nuevas del entrenador.";
    server.route("GET", "/api/v1/planning/sessions/p-umbral", Reply::held());

    // The screen's first refresh pulls the month grid once.
    PlanScreenModel screen;
    // Setting the app is enough to start the first refresh; the test asks for none itself and just
    // pumps until the plan holds the day.
    screen.setApp(&app);
    PlanModel &plan = *screen.plan();
    taldo::test::pumpUntil([&] { return plan.planned().contains("2024-03-13"); });
    EXPECT_EQ(server.count("GET", "/api/v1/planning/calendar"), 1u);
    EXPECT_EQ(server.requests().back().query(), "from=2024-02-26&to=2024-04-07");
    EXPECT_TRUE(screen.canRefresh());
    auto again = plan.refresh(app, false);
    await(std::move(again));
    EXPECT_EQ(server.count("GET", "/api/v1/planning/calendar"), 1u) << "a covered grid is not pulled again";

    // A tap in the grid shows the week and selects the day's first session.
    plan.setWeekStart("2024-02-26");
    // 13 March 2024 is a Wednesday, so the tap must bring the week to Monday the 11th. The week
    // was set to 26 February beforehand so that this change can be seen.
    CalendarMonth::tap(plan, "2024-03-13");
    EXPECT_EQ(plan.weekStart(), "2024-03-11");
    EXPECT_EQ(screen.selectedItemId(), "p-umbral");

    // The pane shows the cached session, then the server's.
    SessionDetailModel pane;
    pane.setApp(&app);
    pane.setPlan(&plan);
    pane.setItemId(screen.selectedItemId());
    pane.start();
    // Once the request is held at the server, the notes on show can come from the cache alone.
    taldo::test::pumpUntil([&] { return server.heldCount() == 1; });
    EXPECT_EQ(pane.notes(), "Calienta bien.\nDos bloques al umbral.");
    server.answerHeld(okJson(fromServer));
    taldo::test::pumpUntil([&] { return !pane.loading(); });
    EXPECT_EQ(pane.notes(), "Notas nuevas del entrenador.");

    // "Entrenar" with the cached program.
    ASSERT_TRUE(pane.trainEnabled());
    auto train = pane.train();
    await(std::move(train));
    ASSERT_TRUE(app.pendingLaunch());
    EXPECT_EQ(app.pendingLaunch()->plannedId, "p-umbral");
    EXPECT_EQ(app.route(), Route::workout);

    // Offline, an edit of the day and the name is queued and mirrored.
    setOnline(app, false);
    EXPECT_FALSE(screen.canRefresh());
    // The notes and the key flag go back exactly as the form gave them. The queued patch must then
    // hold just the two fields that changed, the day and the name.
    const auto form = pane.editForm();
    pane.saveForm("Umbral corto", "2024-03-14", form["notes"].toString(), form["key"].toBool());
    taldo::test::pumpUntil([&] { return pane.messageText() == "Cambio en cola: se enviará a TALDO."; });
    // The message and the reloaded plan are waited for separately, so the test does not depend on
    // which of them comes first.
    taldo::test::pumpUntil([&] { return plan.planned().contains("2024-03-14"); });
    auto items = outbox(app);
    ASSERT_EQ(items.size(), 1u);
    api::PlanSessionPatch expected;
    expected.date = "2024-03-14";
    expected.name = "Umbral corto";
    EXPECT_EQ(sync::OutboxPayload::decode<sync::PatchPlannedPayload>(items[0].payload),
              (sync::PatchPlannedPayload{"p-umbral", expected}));
    // Several cached calendar ranges may hold the same session, so the new name is looked for
    // under each calendar key rather than in the grid on show alone.
    for (const auto &key : await(app.cache()->keys("calendar."))) {
        const auto calendar = cached<api::PlanCalendar>(app, key);
        for (const auto &p : calendar->value.planned) {
            if (p.id == "p-umbral") {
                EXPECT_EQ(p.name, "Umbral corto") << key;
            }
        }
    }
    EXPECT_EQ(cached<api::PlanSession>(app, kUmbralSession)->value.date, "2024-03-14");
    EXPECT_EQ(screen.selectedItemId(), "p-umbral") << "the same pane stays";

    // The deletion is queued and closes the pane.
    pane.setConfirmDelete(true);
    auto remove = pane.remove();
    await(std::move(remove));
    EXPECT_EQ(screen.selectedItemId(), "");
    EXPECT_FALSE(plan.planned().contains("2024-03-14"));

    // The rows are read by the sqlite3 program, a second process, so they must really be in the
    // athlete's database file and not just in the app's memory. Both are still pending because the
    // app is offline. Should the two carry the same createdAt in virtual time, rowid keeps them in
    // the order they were added. The test needs sqlite3 on the path.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {QString::fromStdString(store::Paths::database("u-1").string()),
                  QStringLiteral("SELECT kind, state FROM outbox ORDER BY createdAt, rowid;")});
    ASSERT_TRUE(sqlite.waitForFinished(taldo::test::hangGuardMs));
    EXPECT_EQ(sqlite.readAllStandardOutput().toStdString(), "patchPlanned|pending\ndeletePlanned|pending\n");

    // Offline, a session without structure rides free.
    CalendarMonth::tap(plan, "2024-03-13");
    // The same tap selected p-umbral earlier. That session has since moved to the 14th and been
    // deleted, so p-rodaje is now the first of the day.
    ASSERT_EQ(screen.selectedItemId(), "p-rodaje");
    SessionDetailModel free;
    free.setApp(&app);
    free.setPlan(&plan);
    free.setItemId(screen.selectedItemId());
    auto load = free.load();
    await(std::move(load));
    auto ride = free.train();
    await(std::move(ride));
    EXPECT_EQ(app.pendingLaunch()->program.title, "Rodaje libre");
    EXPECT_EQ(app.pendingLaunch()->plannedId, "p-rodaje");
}

} // namespace
} // namespace taldo::app::test
