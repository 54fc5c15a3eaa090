/*
 * Turns fixed health answers, latency figures and sync snapshots into the text of the diagnostics
 * screen and compares it with the expected Spanish wording. These rules are static functions and
 * need no app. The last test drives a real screen over a started app, fed by a served health
 * answer, a test clock and a fake host, from attaching a ride to exporting its log. That test is
 * one sequence: its steps build on the state left by those before.
 */
#include "app/models/AppFixture.h"

#include "app/screens/sync/DiagnosticsScreen.h"
#include "app/screens/sync/DiagnosticsView.h"
#include "design/BuildInfo.h"

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using design::ChipTone;
using Kind = DiagnosticsView::ContractKind;
using Stage = session::LatencyMeter::Stage;

TEST(DiagnosticsRules, ContractChecks)
{
    // Twenty-two characters long, so the cut to the first twelve shows: ABCDEF012345.
    const std::string hash = "ABCDEF0123456789abcdef";
    struct Case {
        AppModel::Health health;
        Kind kind;
        ChipText chip;
        std::string server;
    };
    // Health holds the server's hash and whether it equals the local one. An absent hash means no
    // answer (offline, a dash), while an empty hash is an answer without one: still a mismatch,
    // shown as "faltante". A hash shorter than twelve characters is shown whole.
    const std::vector<Case> cases{
        {{std::nullopt, std::nullopt}, Kind::offline, {"Sin conexión", ChipTone::warn}, "—"},
        {{hash, std::nullopt}, Kind::noLocal, {"Contrato local faltante", ChipTone::warn}, "ABCDEF012345"},
        {{hash, true}, Kind::match, {"Contrato coincide", ChipTone::good}, "ABCDEF012345"},
        {{"", false}, Kind::mismatch, {"Contrato distinto: regenera los modelos", ChipTone::bad}, "faltante"},
        {{"abc", false}, Kind::mismatch, {"Contrato distinto: regenera los modelos", ChipTone::bad}, "abc"},
    };
    for (const auto &c : cases) {
        const auto contract = DiagnosticsView::contract(c.health);
        EXPECT_EQ(contract.kind, c.kind);
        EXPECT_EQ(DiagnosticsView::contractChip(contract), c.chip);
        EXPECT_EQ(DiagnosticsView::serverHash(contract), c.server);
    }
    EXPECT_EQ(DiagnosticsView::contractChip({}), (ChipText{"Comprobando…", ChipTone::neutral}));
    EXPECT_EQ(DiagnosticsView::serverHash({}), "—");
    EXPECT_EQ(DiagnosticsView::localContract(""), "faltante");
}

TEST(DiagnosticsRules, LatencyFigures)
{
    EXPECT_EQ(DiagnosticsView::figure(12.34), "12,3");
    EXPECT_EQ(DiagnosticsView::figure(7), "7,0");
    // Two stages go in and six rows come out, in a fixed order. A stage that was not passed gets
    // dashes and a count of 0. Dropped samples are a count alone, so their zero figures become
    // dashes too. 30.06 rounds to 30,1.
    const auto rows = DiagnosticsView::latencyRows(
        {{Stage::telemetryToSnapshot, {12.34, 20, 30.06, 41.5, 1234}}, {Stage::droppedSamples, {0, 0, 0, 0, 7}}});
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (DiagnosticsView::LatencyRow{"Acción → estado", "—", "—", "—", "—", "0"}));
    EXPECT_EQ(rows[1], (DiagnosticsView::LatencyRow{"Telemetría → snapshot", "12,3", "20,0", "30,1", "41,5", "1234"}));
    EXPECT_EQ(rows[2].label, "Snapshot → pantalla");
    EXPECT_EQ(rows[3].label, "Acción → Bluetooth");
    EXPECT_EQ(rows[4].label, "Desfase del tick");
    EXPECT_EQ(rows[5], (DiagnosticsView::LatencyRow{"Muestras descartadas", "—", "—", "—", "—", "7"}));
}

TEST(DiagnosticsRules, SyncFactsAndNotes)
{
    // Download times are written in local time, so the zone is pinned: this instant is 21:59 in
    // UTC. tzset makes the C library take up the changed variable.
    qputenv("TZ", "Europe/Madrid");
    tzset();
    const auto at = core::Instant::fromUnixSeconds(1719871170.0); // 23:59 in Madrid
    std::vector<store::OutboxItem> items;
    for (auto state : {store::OutboxState::done, store::OutboxState::failed, store::OutboxState::blocked})
        items.emplace_back(core::Uuid::random(), store::OutboxKind::uploadRide, store::sql::Bytes{}, 0, std::nullopt,
                           std::nullopt, state, at);
    // A done item no longer counts as queued: of done, failed and blocked, two remain. A download
    // without a recorded time gets a dash.
    const auto rows = DiagnosticsView::syncRows(sync::SyncStatusSnapshot{items, {{"me", at}}, false, sync::SignedOut{}});
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], (DiagnosticsView::Pair{"Red", "Sin conexión"}));
    EXPECT_EQ(rows[1], (DiagnosticsView::Pair{"Cola de envíos", "2"}));
    EXPECT_EQ(rows[2], (DiagnosticsView::Pair{"Última descarga · me", "1 jul 23:59"}));
    EXPECT_EQ(rows[6], (DiagnosticsView::Pair{"Última descarga · trainer.sessions", "—"}));
    for (const auto &row : DiagnosticsView::syncRows(std::nullopt))
        EXPECT_EQ(row.value, "—") << row.label;
    qunsetenv("TZ");
    tzset();

    // A ride under way wins over a log that is already saved.
    EXPECT_EQ(DiagnosticsView::logNote(true, fs::path("/x")).text, "Disponible al terminar la sesión");
    EXPECT_EQ(DiagnosticsView::logNote(false, std::nullopt).ink, "ink-200");
    EXPECT_EQ(DiagnosticsView::logNote(false, fs::path("/x/y")),
              (DiagnosticsView::Note{"Guardado en /x/y", "ink-100", true}));
}

class Diagnostics : public AppFixture {};

// The screen over a started app: the contract from the platform's health
// answer, the sync facts once, the latency table each second while a ride
// is attached, and an export that waits for the ride.
TEST_F(Diagnostics, ScreenFollowsTheRideAndExports)
{
    server.route("GET", "/api/health", Reply::json(200, R"({"status":"ok","schema_hash":"00112233445566778899"})"));
    const fs::path folder = fs::path(dir.path().toStdString()) / "diag";
    chooseFile = [folder](SavePanel) -> QCoro::Task<FileChoice> { co_return FileChoice{folder, std::nullopt}; };
    AppModel &app = started();
    DiagnosticsScreen screen;
    screen.setApp(&app);
    screen.shown();
    EXPECT_EQ(screen.contract().kind, Kind::checking);
    taldo::test::pumpUntil([&] { return screen.contract().kind != Kind::checking && screen.snapshot(); });
    EXPECT_EQ(screen.contract().serverHash, "00112233445566778899");
    // The served hash is made up, so a build that carries a hash of its own must disagree with it.
    EXPECT_EQ(screen.contract().kind, design::BuildInfo::contractHash().empty() ? Kind::noLocal : Kind::mismatch);
    EXPECT_FALSE(screen.latencyShown());

    host.meter->record(Stage::uiToState, 5ms);
    host.attach(true);
    EXPECT_TRUE(screen.latencyShown());
    EXPECT_EQ(screen.latencyRows()[0].toMap().value("figures").toStringList().front(), "5,0");
    // Two samples of 9 ms outweigh the first of 5 ms, so the next reading gives another figure. It
    // must appear once the full second has passed, not at 999 ms.
    host.meter->record(Stage::uiToState, 9ms);
    host.meter->record(Stage::uiToState, 9ms);
    clock->advance(999ms);
    EXPECT_EQ(screen.latencyRows()[0].toMap().value("figures").toStringList().front(), "5,0");
    clock->advance(1ms);
    EXPECT_EQ(screen.latencyRows()[0].toMap().value("figures").toStringList().front(), "9,0");

    host.recording = true;
    // Setting the flag alone does not reach the screen; this signal makes it look again.
    emit host.coreChanged();
    EXPECT_FALSE(screen.exportEnabled());
    EXPECT_EQ(screen.logNote().value("text").toString(), "Disponible al terminar la sesión");
    host.recording = false;
    host.attach(false);
    EXPECT_FALSE(screen.latencyShown());
    EXPECT_TRUE(screen.exportEnabled());

    // Returns before the export has ended; the button stays disabled until it has.
    screen.exportLog();
    EXPECT_EQ(screen.exportTitle(), "Exportando…");
    EXPECT_FALSE(screen.exportEnabled());
    taldo::test::pumpUntil([&] { return screen.exportEnabled(); });
    EXPECT_EQ(screen.logNote().value("text").toString(), QString::fromStdString("Guardado en " + folder.string()));
    EXPECT_TRUE(fs::exists(folder / "sync-status.json"));
    screen.hidden();
}

} // namespace
} // namespace taldo::app::test
