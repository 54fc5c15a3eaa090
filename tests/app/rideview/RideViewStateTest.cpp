/*
 * Runs the ride screen and its setup chooser against a simulated ride and checks the state objects
 * behind them. The fixture's session is the shared point: a test launches or rides a workout, acts
 * through the view, the settings sheet or the setup state, then looks at what reached the session,
 * the stored setting rows, the log or the items on the page. Much of this lands on later turns of
 * the event loop, so tests wait for a condition or let the ride run on before they check. The last
 * tests need no screen and check the chooser's texts and button rules directly.
 */
#include "RideScreenFixture.h"
#include "api/models/TrainerSessionsOut.h"
#include "app/screens/home/HomeScreen.h"
#include "app/screens/workout/RideSettingsSheet.h"
#include "app/screens/workout/WorkoutSetupState.h"
#include "app/screens/workout/WorkoutViewState.h"
#include "core/support/RecordCoding.h"
#include "sync/PullWorker.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <SQLiteCpp/Database.h>

#include <algorithm>

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using namespace std::chrono_literals;
using Content = WorkoutViewState::Content;

namespace {

using RideView = taldo::app::test::RideScreenFixture;

// The layout the view should have come to by itself. Padding goes off both sides of both
// dimensions, while the banners and the question take height only: a 1024×680 frame with padding
// 20 and nothing taken leaves 984×640.
design::WorkoutLayout expected(QSizeF frame, qreal padding, qreal taken, bool fullScreen)
{
    return design::WorkoutLayout::forAvailable({frame.width() - 2 * padding, frame.height() - 2 * padding - taken},
                                               fullScreen);
}

} // namespace

// Follows the layout as a banner appears, the finish question joins it, both go, and the window
// turns full screen. At each stage the view's layout must equal one worked out afresh from the
// frame, the padding and the heights reported.
TEST_F(RideView, BannersAndTheQuestionTakeTheirHeightOffTheLayout)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    ASSERT_EQ(view.session(), session.get()) << "the views see the application's ride host";
    riding(app, view);
    const QSizeF frame = view.frameSize();
    ASSERT_EQ(frame, QSizeF(1024, 680));
    EXPECT_EQ(view.layout(), expected(frame, 20, 0, false));

    // The heights reach the layout one turn after each polish, until they
    // settle.
    session->setErrorText(std::string("Sin conexión con el revavez"));
    auto *column = page->root()->findChild<QQuickItem *>("banners");
    ASSERT_TRUE(column);
    // The view reports the column's height plus a gap of 8. Asking for a height above 0 keeps a
    // column that has not been laid out yet from ending the wait.
    until([&] { return column->height() > 0 && view.bannersHeight() == column->height() + 8; });
    // Kept as a constant so that the sum checked below, with the question open, shows the
    // question's height added to the banner's and not put in its place.
    const qreal banners = view.bannersHeight();
    EXPECT_EQ(view.layout(), expected(frame, 20, banners, false));

    view.perform(ShortcutAction::finish);
    auto *bar = page->root()->findChild<QQuickItem *>("confirmBar");
    ASSERT_TRUE(bar);
    until([&] { return bar->height() > 0 && view.confirmHeight() == bar->height() + 8; });
    EXPECT_EQ(view.layout(), expected(frame, 20, banners + view.confirmHeight(), false));

    view.bannerAction(0);  // "Cerrar"
    view.confirmPress(static_cast<int>(ConfirmBar::Command::keepRiding));
    // The gap has to go along with the item: an empty column must report 0 here, not 8.
    until([&] { return view.bannersHeight() == 0 && view.confirmHeight() == 0; });
    EXPECT_EQ(view.bannersHeight(), 0);
    EXPECT_EQ(view.confirmHeight(), 0);
    EXPECT_EQ(view.layout(), expected(frame, 20, 0, false));

    page->view().showFullScreen();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.isFullScreen());
    EXPECT_EQ(view.padding(), 28);
    // The frame is read again because the window has just changed size, and the padding is now 28
    // a side where it was 20.
    EXPECT_EQ(view.layout(), expected(view.frameSize(), 28, 0, true));
    EXPECT_EQ(view.controlsMap().value("fullScreen").toMap().value("title").toString(),
              QStringLiteral("SALIR DE PANTALLA COMPLETA"));
    page->view().showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isFullScreen());
}

// In a narrow frame the header's chips flow onto a second line: the header
// reports its height, and the rows give up what it takes beyond its line.
TEST_F(RideView, AHeaderOnTwoLinesTakesItsHeightOffTheRows)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app, design::ColorScheme::dark, {720, 680});
    riding(app, view);
    press(Qt::Key_Space, " ");
    auto *header = find("title")->parentItem();
    // Worked out on each call, since the layout, and the text size in it, can change while the
    // header grows.
    const auto oneLine = [&] { return design::WorkoutLayout::headerHeight(view.layout().text); };
    // The power match and the batteries join the header.
    until([&] { return header->height() > oneLine() + 8 && view.headerHeight() == header->height(); });
    // 680×640 is the 720×680 frame less 20 on each side. The header's real height goes in as the
    // last argument, which the helper above leaves at its default.
    EXPECT_EQ(view.layout(), design::WorkoutLayout::forAvailable({680, 640}, false, header->height()));
    // The second line shows up as a larger fixed part than the same frame has with the default
    // header.
    EXPECT_GT(view.layout().fixed, expected(view.frameSize(), 20, 0, false).fixed);
    ride(300ms);
    save("ride-header-two-lines");
}

// Takes each preference along the same path: change it on the view or the sheet, let the ride run
// so the session takes it, then wait for its row. The save runs as a task of its own, so a row
// read straight after the change could still hold the old value.
TEST_F(RideView, PreferencesChangedDuringTheRideAreStoredAndReachTheRide)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    riding(app, view);

    // Empties the record first, so the tones checked below can only come from the two toggles.
    beeper->tones.clear();
    view.toggleSound();
    ride(1s);
    EXPECT_FALSE(session->audioOn());
    EXPECT_TRUE(beeper->tones.empty()) << "turning the sound off plays nothing";
    until([&] { return !row(app, SettingsKeys::audio, true); });
    view.toggleSound();
    ride(1s);
    // The whole list is compared: turning the sound on plays exactly one tone.
    EXPECT_EQ(beeper->tones, (std::vector<Beeper::Tone>{Beeper::Tone::countdown}));

    // Two straps in the simulated set: a tap shows the second, stored at once.
    until([&] { return shown().channels.at(session::Channel::hr).size() >= 2; });
    // The tile at index 2 is the heart rate one, as the choice stored under "hr" shows.
    view.tileTapped(2);
    ride(1s);
    until([&] { return row(app, SettingsKeys::tileSources, std::map<std::string, std::string>{}).contains("hr"); });
    const auto stored = row(app, SettingsKeys::tileSources, std::map<std::string, std::string>{});
    ASSERT_TRUE(stored.contains("hr")) << "choices " << view.choices().size() << " stored " << stored.size()
                                       << " prefs " << view.prefs().tileSources.size() << " audio " << view.prefs().audio;
    // The choice held by the view and the text in the row must name the same source, or the next
    // load would bring back another strap.
    EXPECT_EQ(view.choices().at(session::Channel::hr).text(), stored.at("hr"));

    RideSettingsSheet sheet;
    sheet.setView(&view);
    sheet.setPowerSource(0);  // "Potenciómetro"
    ride(2s);
    EXPECT_EQ(shown().powerSource, session::PowerSource::meter);
    until([&] { return row(app, SettingsKeys::powerSource, std::string()) == "meter"; });
    // Puts a value in the row by hand that no option would write. If choosing the same option
    // again saved it, "meter" would replace the sentinel and the check below would fail.
    runtime::syncWait(app.settings()->set(std::string(SettingsKeys::powerSource), std::string("sentinel")));
    sheet.setPowerSource(0);
    ride(1s);
    EXPECT_EQ(row(app, SettingsKeys::powerSource, std::string()), "sentinel") << "the same option writes nothing";

    sheet.setPausePolicy(1);
    ride(1s);
    until([&] { return row(app, SettingsKeys::pausePolicy, std::string()) == "stop"; });
    sheet.setMaxEffortMode(1);
    // Steps up and then down to see both ends of the range: the label reads 100 % after the climb
    // and 0 % after the descent.
    for (int i = 0; i < 14; ++i)
        sheet.stepMaxEffort(+1);
    EXPECT_EQ(sheet.valueLabel(), QStringLiteral("Valor: 100 %"));
    for (int i = 0; i < 25; ++i)
        sheet.stepMaxEffort(-1);
    EXPECT_EQ(sheet.valueLabel(), QStringLiteral("Valor: 0 %"));
    // A half does not go up in the label: 42.5 reads 42, where rounding half up would give 43.
    EXPECT_EQ(RideSettingsSheet::valueText(42.5), "Valor: 42 %");

    // The text is read with a decimal comma, so "21,5" becomes 21.5 for both the ride and the row.
    EXPECT_TRUE(runtime::syncWait(sheet.commitRoomTemp("21,5")));
    ride(2s);
    EXPECT_EQ(shown().roomManual, 21.5);
    until([&] { return row(app, SettingsKeys::roomTempC, std::optional<double>()) == 21.5; });
    // A number out of range and a word are both turned down with false, and the last good value
    // stays in the preferences.
    EXPECT_FALSE(runtime::syncWait(sheet.commitRoomTemp("70")));
    EXPECT_FALSE(runtime::syncWait(sheet.commitRoomTemp("calor")));
    EXPECT_EQ(view.prefs().roomTempC, 21.5);
}

// Saves the cockpit, the finish question, the settings and the full screen in each colour scheme.
// One ride serves both passes, so each state is undone before the next picture: a question left
// open or a window left full screen would show in the ones that follow.
TEST_F(RideView, Pictures)
{
    AppModel &app = ready();
    rodeFor(app, "10m 150w\n5m 220w", 30s);
    for (const auto scheme : {design::ColorScheme::dark, design::ColorScheme::light}) {
        const QString suffix = scheme == design::ColorScheme::dark ? "-dark" : "-light";
        WorkoutViewState &view = show(app, scheme);
        until([&] { return view.content() == Content::cockpit; });
        ride(1s);
        save("ride-cockpit" + suffix);
        view.perform(ShortcutAction::finish);
        QCoreApplication::processEvents();
        save("ride-confirm" + suffix);
        view.confirmPress(static_cast<int>(ConfirmBar::Command::keepRiding));
        view.setShowSettings(true);
        QCoreApplication::processEvents();
        save("ride-settings" + suffix);
        view.setShowSettings(false);
        page->view().showFullScreen();
        QCoreApplication::processEvents();
        save("ride-fullscreen" + suffix);
        page->view().showNormal();
        QCoreApplication::processEvents();
    }
}

// The value goes to the session even when the view has nowhere to store it, and the commit still
// succeeds.
TEST_F(RideView, RoomTemperatureReachesTheRideWithoutASettingsStore)
{
    AppModel &app = ready();
    launch(app, "10m 150w");
    // The view is attached only once the ride has a snapshot, so there is a ride under way to take
    // the temperature.
    until([&] { return session->snapshot().has_value(); });
    WorkoutViewState view;  // no app model: no settings store to write to
    view.setSession(session.get());
    RideSettingsSheet sheet;
    sheet.setView(&view);
    EXPECT_TRUE(runtime::syncWait(sheet.commitRoomTemp("21,5")));
    ride(2s);
    EXPECT_EQ(shown().roomManual, 21.5);
    EXPECT_EQ(view.prefs().roomTempC, 21.5);
}

// An app model whose partition never opened refuses the row: the ride still
// takes the value, and the refusal is logged.
TEST_F(RideView, RoomTemperatureReachesTheRideWhenItsRowCannotBeWritten)
{
    AppModel &app = ready();
    launch(app, "10m 150w");
    until([&] { return session->snapshot().has_value(); });
    AppEnvironment e = env();
    // Gives the second model a reachability of its own, made as reachable. The sender is dropped
    // when the lambda returns, so nothing is ever sent on its feed.
    e.reachability = [] {
        auto [sender, feed] = runtime::Channel<bool>::make();
        return std::make_unique<sync::Reachability>(std::move(feed), true);
    };
    AppModel unopened(e, *session);  // never started: no settings store
    ASSERT_FALSE(unopened.settings());
    WorkoutViewState view;
    view.setSession(session.get());
    view.setApp(&unopened);
    RideSettingsSheet sheet;
    sheet.setView(&view);
    taldo::test::LogCapture log;
    // True means the text was a valid temperature, not that it was stored: the write fails here
    // and the result is the same as with a working store.
    EXPECT_TRUE(runtime::syncWait(sheet.commitRoomTemp("21,5")));
    ride(2s);
    EXPECT_EQ(shown().roomManual, 21.5);
    EXPECT_EQ(view.prefs().roomTempC, 21.5);
    const auto lines = log.messages("app");
    // Only the start of the line is compared, as the reason for the refusal follows it.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.starts_with("room temperature not saved: "); }))
        << lines.size();
}

// The setting table refuses writes: a change made on the ride screen still
// reaches the ride, and the failed save is logged, nothing shown.
TEST_F(RideView, AFailedPreferenceSaveIsLogged)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    riding(app, view);
    // From here on the database aborts every insert into the setting table, while reads go on
    // working. The trigger is added once the ride is up, so the writes made on the way there are
    // not refused.
    app.db()->writer()->write([](SQLite::Database &db) {
        db.exec("CREATE TRIGGER readOnly BEFORE INSERT ON setting BEGIN SELECT RAISE(ABORT, 'solo lectura'); END;");
    });
    taldo::test::LogCapture log;
    view.toggleSound();
    // The log line is the sign that the save was tried and failed. Without this wait, the row
    // could look unchanged simply because the save had not run yet.
    until([&] { return log.contains("save ride preferences"); });
    EXPECT_FALSE(session->audioOn());
    EXPECT_FALSE(view.prefs().audio) << "the screen keeps the change";
    const auto lines = log.messages("app");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &l) {
        return l.starts_with("task save ride preferences failed: ");
    }));
    EXPECT_TRUE(row(app, SettingsKeys::audio, true)) << "the row stays as it was";
    EXPECT_FALSE(session->errorText()) << "nothing is shown to the athlete";
}

// A preference changed on the screen before its first load has landed
// stays changed once it lands, beside what the load brought, even when the
// load reads the row before the change is stored (here it never is).
TEST_F(RideView, AChangeBeforeThePreferencesLoadIsKept)
{
    AppModel &app = ready();
    // This row has to be written before the trigger exists, or it would be refused too. Its 45 is
    // the mark that tells when the load has landed.
    runtime::syncWait(app.settings()->set(std::string(SettingsKeys::retentionDays), std::int64_t{45}));
    app.db()->writer()->write([](SQLite::Database &db) {
        db.exec("CREATE TRIGGER readOnly BEFORE INSERT ON setting BEGIN SELECT RAISE(ABORT, 'solo lectura'); END;");
    });
    WorkoutViewState view;
    view.setApp(&app);  // the load starts and cannot land before the next events
    view.toggleSound();
    EXPECT_FALSE(view.prefs().audio);
    // Seeing 45 proves the load has been applied, so the sound checked next has been through it
    // and was not overwritten by the row's value.
    until([&] { return view.prefs().retentionDays == 45; });
    EXPECT_FALSE(view.prefs().audio) << "the load keeps the change";
    EXPECT_TRUE(row(app, SettingsKeys::audio, true)) << "the row as it was";
}

// A ride cut short blocks a new start until it is dealt with. The test leaves one behind, checks
// the offer and its texts, takes the pictures, then saves the ride as it is and sees the start
// come free.
TEST_F(RideView, AnUnfinishedRideIsOfferedBeforeAnyStart)
{
    AppModel &app = ready();
    rodeFor(app, "30m 150w", 754s);
    // 754 seconds is 12 × 60 + 34, the 12:34 the summary below has to show.
    ASSERT_EQ(shown().player.elapsed, 754);
    session->detach();  // as after a crash: the ride stays unfinished
    runtime::syncWait(session->windDown());  // every recorded second reaches the journal

    WorkoutSetupState setup;
    setup.setSession(session.get());
    setup.setApp(&app);
    until([&] { return setup.loaded(); });
    ASSERT_TRUE(setup.hasRecovered());
    EXPECT_EQ(setup.recoveredSummary(),
              QStringLiteral("Prueba · 12:34 registrados. Puedes reanudarla o guardarla como está."));
    // Nothing is running yet, so it is the unfinished ride alone that holds the start back; the
    // recovery buttons stay open.
    EXPECT_FALSE(setup.canStart());
    EXPECT_TRUE(setup.recoveryEnabled());
    EXPECT_TRUE(setup.planEnabled());
    EXPECT_EQ(setup.todayNote(), QStringLiteral("No hay sesiones estructuradas para hoy."));
    EXPECT_TRUE(setup.todayNoteShown());

    for (const auto scheme : {design::ColorScheme::dark, design::ColorScheme::light}) {
        show(app, scheme);
        until([&] { return page->root()->findChild<QQuickItem *>("recovery")->isVisible(); });
        save(scheme == design::ColorScheme::dark ? "setup-recovery-dark" : "setup-recovery-light");
    }
    // The page goes before the ride is finished, leaving the test's own setup state to act on the
    // session.
    page.reset();

    setup.finishPartial();
    // The call returns with the work still under way, so the busy state can be checked before any
    // event is handled.
    EXPECT_TRUE(setup.busy());
    EXPECT_FALSE(setup.recoveryEnabled()) << "both recovery buttons wait for the one pressed";
    EXPECT_FALSE(setup.canStart());
    EXPECT_TRUE(setup.planEnabled());
    until([&] { return !setup.busy(); });
    EXPECT_FALSE(setup.hasRecovered());
    EXPECT_TRUE(setup.canStart());
    EXPECT_TRUE(setup.recoveryEnabled());
    EXPECT_EQ(app.route(), Route::results);
}

// Home's "Iniciar libre" over a ride left unfinished by a crash: the ride
// screen comes up with the free ride queued and takes it, the start is
// refused for the unfinished ride, and the chooser shows that ride's card
// with its buttons and no start, without leaving the screen.
TEST_F(RideView, AFreeRideQueuedOverAnUnfinishedRideShowsItsCardAtOnce)
{
    AppModel &app = ready();
    rodeFor(app, "30m 150w", 30s);
    session->detach();  // as after a crash: the ride stays unfinished
    runtime::syncWait(session->windDown());

    HomeScreen home;
    home.setApp(&app);
    for (const auto scheme : {design::ColorScheme::dark, design::ColorScheme::light}) {
        page.reset();  // back on Home: the ride screen is gone
        home.startFree();
        ASSERT_TRUE(app.pendingLaunch());
        ASSERT_EQ(app.route(), Route::workout);
        // The route's screen is made as the route changes, with the launch waiting.
        const WorkoutViewState &view = show(app, scheme);
        // The setup state the page made for itself, not one built by the test, so the checks cover
        // what the screen really shows.
        auto *setup = shownContent()->property("setup").value<WorkoutSetupState *>();
        ASSERT_TRUE(setup);
        until([&] { return setup->loaded(); });
        QCoreApplication::processEvents();
        EXPECT_FALSE(app.pendingLaunch()) << "the launch is taken once";
        EXPECT_EQ(view.content(), Content::setup);
        EXPECT_EQ(session->errorText(), "Hay una sesión sin terminar: reanúdala o finalízala antes de empezar otra.");
        EXPECT_TRUE(find("error")->isVisible());
        EXPECT_TRUE(find("recovery")->isVisible()) << "the unfinished ride is offered at once";
        EXPECT_TRUE(find("resume")->isEnabled());
        EXPECT_TRUE(find("finishPartial")->isEnabled());
        EXPECT_FALSE(find("startFree")->isEnabled()) << "no new ride before the unfinished one is dealt with";
        save(scheme == design::ColorScheme::dark ? "setup-refused-recovery-dark" : "setup-refused-recovery-light");
    }
}

// Today's sessions on the chooser: one ready to ride, one whose program is
// not downloaded, in both schemes.
TEST_F(RideView, TodaysSessionCards)
{
    AppModel &app = ready();
    api::TrainerSessionsOut sessions;
    sessions.items.resize(2);
    for (std::size_t i = 0; i < sessions.items.size(); ++i) {
        sessions.items[i].id = "s-" + std::to_string(i + 1);
        // Dated by the fixture's clock, so that the chooser takes both sessions as today's
        // whatever day the test runs.
        sessions.items[i].date = AppModel::todayISO(clock->wall());
        sessions.items[i].structured = true;
        sessions.items[i].duration_s = 2700;
    }
    sessions.items[0].name = "Umbral 2x20";
    sessions.items[1].name = "Fondo";
    runtime::syncWait(app.cache()->put("trainer.sessions", sessions));
    core::TrainerProgram program;
    program.title = "Umbral 2x20";
    program.total_s = 3725;
    program.steps.resize(6);
    // Only "s-1" gets a program in the cache. "s-2" is left without one, which is what makes its
    // card the one not downloaded.
    runtime::syncWait(app.cache()->put(sync::PullWorker::programKey("s-1", std::nullopt), program));
    for (const auto scheme : {design::ColorScheme::dark, design::ColorScheme::light}) {
        show(app, scheme);
        auto *setup = shownContent()->property("setup").value<WorkoutSetupState *>();
        ASSERT_TRUE(setup);
        until([&] { return setup->loaded(); });
        const QVariantList rows = setup->sessionsList();
        ASSERT_EQ(rows.size(), 2);
        // The ink and the start button go together: the card with a program has the plain ink and
        // can be started, the other has "atacama" and no start.
        EXPECT_EQ(rows[0].toMap().value("ink").toString(), "ink-100");
        EXPECT_TRUE(rows[0].toMap().value("startShown").toBool());
        EXPECT_EQ(rows[1].toMap().value("ink").toString(), "atacama");
        EXPECT_FALSE(rows[1].toMap().value("startShown").toBool());
        EXPECT_FALSE(setup->todayNoteShown());
        QCoreApplication::processEvents();
        save(scheme == design::ColorScheme::dark ? "setup-sessions-dark" : "setup-sessions-light");
    }
}

// Checks the summary lines by changing one field at a time, so each expectation rests on the
// values left by the lines before it.
TEST(WorkoutSetup, TextsAndTheStartRule)
{
    TodaySession session{"s-1", "Umbral", 2700, std::nullopt};
    EXPECT_EQ(WorkoutSetupState::sessionSummary(session), "Sin descargar: abre Plan con conexión");
    session.program = core::TrainerProgram{};
    // The program has no total of its own here, so the session's 2700 seconds stand in: 45:00.
    EXPECT_EQ(WorkoutSetupState::sessionSummary(session), "45:00 · 0 pasos");
    // The program's total wins over the session's 2700 once it is set: 3725 is 3600 + 2 × 60 + 5,
    // read as 1:02:05.
    session.program->total_s = 3725;
    session.program->steps.resize(6);
    EXPECT_EQ(WorkoutSetupState::sessionSummary(session), "1:02:05 · 6 pasos");
    // With neither the program's total nor the session's duration, a dash takes the place of the
    // time and the steps are still counted.
    session.program->total_s.reset();
    session.duration_s.reset();
    EXPECT_EQ(WorkoutSetupState::sessionSummary(session), "— · 6 pasos");

    store::RecoveredRide ride;
    ride.record.program.title = "";
    EXPECT_EQ(WorkoutSetupState::recoverySummary(ride), " · 0:00 registrados. Puedes reanudarla o guardarla como está.");
    // The time comes from the number of samples, one for each second: none gives 0:00 and 3600
    // give 1:00:00.
    ride.samples.resize(3600);
    ride.record.program.title = "Fondo";
    EXPECT_EQ(WorkoutSetupState::recoverySummary(ride),
              "Fondo · 1:00:00 registrados. Puedes reanudarla o guardarla como está.");

}

// Which buttons are enabled, by what runs and what waits to be recovered.
TEST(WorkoutSetup, EnabledButtons)
{
    // The first two flags are what goes in, the last two what is expected: a start needs both to
    // be false, while a recovery needs only that nothing runs.
    struct Case {
        const char *name;
        bool busy;
        bool recovered;
        bool start;
        bool recovery;
    };
    for (const Case &c : {Case{"idle", false, false, true, true}, Case{"a start runs", true, false, false, false},
                          Case{"a ride to recover", false, true, false, true},
                          Case{"a recovery runs", true, true, false, false}}) {
        EXPECT_EQ(WorkoutSetupState::startAllowed(c.busy, c.recovered), c.start) << c.name;
        EXPECT_EQ(WorkoutSetupState::recoveryAllowed(c.busy), c.recovery) << c.name;
    }
    EXPECT_TRUE(WorkoutSetupState().planEnabled()) << "\"Ver el plan\" whatever runs";
}

// A session card: its line's colour and face, and whether it can be started.
TEST(WorkoutSetup, SessionCards)
{
    using Face = WorkoutSetupState::SessionFace;
    // Goes from no program to one of six steps on the same session. The text, the ink and both
    // flags must change together.
    TodaySession session{"s-1", "Umbral", 2700, std::nullopt};
    EXPECT_EQ(WorkoutSetupState::sessionFace(session),
              (Face{"Sin descargar: abre Plan con conexión", "atacama", false, false}));
    session.program = core::TrainerProgram{};
    session.program->steps.resize(6);
    EXPECT_EQ(WorkoutSetupState::sessionFace(session), (Face{"45:00 · 6 pasos", "ink-100", true, true}));
}
