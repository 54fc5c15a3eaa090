#include "RideScreenFixture.h"
#include "support/layout/LayoutWalk.h"
#include "app/screens/cockpit/TargetTile.h"
#include "app/screens/workout/SegmentPicker.h"
#include "app/screens/workout/ShortcutMap.h"
#include "app/screens/workout/WorkoutViewState.h"

#include <QCoreApplication>
#include <QFont>
#include <QQuickItem>

#include <set>

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using namespace std::chrono_literals;
using Content = WorkoutViewState::Content;

namespace {

constexpr std::string_view structured = "10m 150w\n5m 220w\n5m 120w";

using RideScreen = taldo::app::test::RideScreenFixture;

// The step tile's note as read: its word joiners gone, its no-break spaces plain.
QString noteLine(QQuickItem *note)
{
    return taldo::app::test::layoutwalk::plainText(note).remove(QChar(0x2060)).replace(QChar(0xA0), u' ');
}

} // namespace

TEST_F(RideScreen, FromAQueuedLaunchToTheSavedRideByKeys)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    EXPECT_EQ(view.content(), Content::setup);

    // A free ride queued by another screen starts once.
    app.setPendingLaunch(taldo::app::test::launchOf(runtime::syncWait(app.freeRideProgram())));
    app.setRoute(Route::workout);
    until([&] { return view.content() == Content::cockpit; });
    EXPECT_FALSE(app.pendingLaunch());
    const core::Uuid first = shown().rideId;
    app.setPendingLaunch(taldo::app::test::launchOf(taldo::app::test::compiled(std::string(structured))));
    EXPECT_FALSE(app.pendingLaunch());
    EXPECT_EQ(session->errorText(), "Ya hay una sesión en curso: termínala antes de empezar otra.");
    ride(2s);
    EXPECT_EQ(shown().rideId, first) << "no second ride";
    session->setErrorText(std::nullopt);

    ASSERT_EQ(view.rideWindow().window, &page->view());
    press(Qt::Key_Space, " ");
    until([&] { return shown().player.status == core::PlayerStatus::running; });

    // The bar's finish, then throw the free ride away.
    view.press(static_cast<int>(ControlsBar::Command::finish));
    view.confirmPress(static_cast<int>(ConfirmBar::Command::toDiscard));
    EXPECT_EQ(view.confirm(), Confirm::discard);
    view.confirmPress(static_cast<int>(ConfirmBar::Command::discard));
    until([&] { return view.content() == Content::setup; });

    // A structured ride: Ctrl+S does nothing, S skips, a focused field takes the key.
    app.setPendingLaunch(taldo::app::test::launchOf(taldo::app::test::compiled(std::string(structured))));
    until([&] { return view.content() == Content::cockpit; });
    QCoreApplication::processEvents();
    press(Qt::Key_Space, " ");
    until([&] { return shown().player.status == core::PlayerStatus::running; });
    // Up held: one step, whatever the repeats.
    press(Qt::Key_Up, "");
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Up, "", {}, true);
    ride(2s);
    EXPECT_EQ(shown().player.intensityPct, 105);
    press(Qt::Key_S, "\x13", Qt::ControlModifier);
    ride(2s);
    EXPECT_EQ(shown().player.step, 0);
    press(Qt::Key_S, "s");
    until([&] { return shown().player.step == 1; });

    view.setShowSettings(true);
    QCoreApplication::processEvents();
    auto *popover = shownContent()->findChild<QObject *>("settingsPopover");
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->property("visible").toBool());
    QQuickItem *field = find("roomTemp");
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    press(Qt::Key_S, "S", Qt::ShiftModifier);
    ride(2s);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("S"));
    EXPECT_EQ(shown().player.step, 1);
    view.setShowSettings(false);
    find("cockpitBody")->forceActiveFocus();

    press(Qt::Key_Period, "", Qt::ControlModifier);
    EXPECT_EQ(view.confirm(), Confirm::finish);
    EXPECT_EQ(view.confirmBarMap().value("question").toString(), QStringLiteral("¿Terminar la sesión?"));
    press(Qt::Key_Period, "", Qt::ControlModifier);
    EXPECT_EQ(view.confirm(), Confirm::finish) << "asked once";

    view.confirmPress(static_cast<int>(ConfirmBar::Command::finishAndSave));
    until([&] { return app.route() == Route::results; });
    ASSERT_TRUE(app.selectedRideId());
    const auto record = runtime::syncWait(app.rides()->get(*app.selectedRideId()));
    ASSERT_TRUE(record && record->fitPath);
    // The FIT SDK reads the file whole: one record for each second the ride kept.
    QFile file(QString::fromStdString(*record->fitPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto fit = core::testing::sdkRead(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_FALSE(fit.is_null());
    EXPECT_TRUE(fit["integrity"]);
    EXPECT_EQ(fit["errors"], nlohmann::json::array());
    EXPECT_EQ(fit["messages"]["sessionMesgs"].size(), 1U);
    EXPECT_EQ(fit["messages"].value("recordMesgs", nlohmann::json::array()).size(),
              static_cast<std::size_t>(record->sampleCount));
}

TEST_F(RideScreen, TheSettingsPopoverKeepsEveryKeyAndEscapeClosesIt)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    rolling(app, view);

    // The thirteen default keys as this platform types them, one per action.
    struct Key {
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {
        {Qt::Key_Space, " ", {}},          {Qt::Key_Up, "", {}},       {Qt::Key_Down, "", {}},
        {Qt::Key_Right, "", {}},           {Qt::Key_Left, "", {}},     {Qt::Key_S, "s", {}},
        {Qt::Key_E, "e", {}},              {Qt::Key_R, "r", {}},       {Qt::Key_L, "l", {}},
        {Qt::Key_M, "m", {}},              {Qt::Key_F, "f", {}},       {Qt::Key_Period, "", Qt::ControlModifier},
        {Qt::Key_Backslash, "\x1c", Qt::ControlModifier},
    };
    const ShortcutMap defaults{defaultShortcuts()};
    std::set<ShortcutAction> covered;
    for (const Key &k : keys)
        if (const auto action = defaults.action(k.key, k.text, k.modifiers))
            covered.insert(*action);
    ASSERT_EQ(covered.size(), shortcutTable.size()) << "one key for each action";

    const auto before = shown();
    const bool peek = app.sidebarPeek();
    view.setShowSettings(true);
    QCoreApplication::processEvents();
    auto *popover = shownContent()->findChild<QObject *>("settingsPopover");
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->property("visible").toBool());
    for (const Key &k : keys)
        press(k.key, k.text, k.modifiers);
    ride(3s);
    const auto &after = shown();
    EXPECT_EQ(after.player.status, core::PlayerStatus::running);
    EXPECT_EQ(after.player.step, before.player.step);
    EXPECT_EQ(after.player.intensityPct, before.player.intensityPct);
    EXPECT_EQ(after.player.offsetW, before.player.offsetW);
    EXPECT_EQ(after.player.lap, before.player.lap);
    EXPECT_LE(after.remaining.value_or(0), before.remaining.value_or(0)) << "no minute added";
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(view.confirm(), Confirm::none);
    EXPECT_FALSE(view.isFullScreen());
    EXPECT_EQ(app.sidebarPeek(), peek);
    EXPECT_TRUE(popover->property("visible").toBool());

    // Escape closes it, and the keys are the ride's again.
    press(Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(popover->property("visible").toBool());
    EXPECT_FALSE(view.showSettings());
    press(Qt::Key_S, "s");
    until([&] { return shown().player.step == before.player.step + 1; });
}

// A key acts exactly where the control it stands for would: in each control
// mode of a structured ride, each key pressed in the ride window changes the
// ride when its control on the bar is enabled, and changes and records
// nothing when that control is disabled (the −5 % and +5 % steps outside ERG,
// "+1 min" on a distance step).
TEST_F(RideScreen, EachKeyActsOnlyWhereItsControlWould)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    // Each round of keys skips a step: timed steps first, then a distance
    // step for the end of the free round and the start of the last ERG one.
    std::string workout;
    for (int i = 0; i < 4; ++i)
        workout += "5' " + std::to_string(150 + 5 * i) + "w\n";
    workout += "2km 200w\n5' 210w\n5' 220w\n";
    launch(app, workout);
    until([&] { return view.content() == Content::cockpit; });
    QCoreApplication::processEvents();
    press(Qt::Key_Space, " ");
    until([&] { return shown().player.status == core::PlayerStatus::running; });

    using C = ControlsBar::Command;
    constexpr int picker = -1;
    struct Key {
        ShortcutAction action;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        int control;  // the bar's command, or the mode picker
    };
    const Key keys[] = {
        {ShortcutAction::intensityUp, Qt::Key_Up, "", {}, int(C::intensityUp)},
        {ShortcutAction::intensityDown, Qt::Key_Down, "", {}, int(C::intensityDown)},
        {ShortcutAction::powerUp, Qt::Key_Right, "", {}, int(C::loadUp)},
        {ShortcutAction::powerDown, Qt::Key_Left, "", {}, int(C::loadDown)},
        {ShortcutAction::skip, Qt::Key_S, "s", {}, int(C::skip)},
        {ShortcutAction::extend, Qt::Key_E, "e", {}, int(C::extend)},
        {ShortcutAction::repeatStep, Qt::Key_R, "r", {}, int(C::repeatStep)},
        {ShortcutAction::lap, Qt::Key_L, "l", {}, int(C::lap)},
        {ShortcutAction::togglePause, Qt::Key_Space, " ", {}, int(C::toggle)},
        {ShortcutAction::mode, Qt::Key_M, "m", {}, picker},
        {ShortcutAction::finish, Qt::Key_Period, "", Qt::ControlModifier, int(C::finish)},
    };
    // What the view shows of the control: enabled or not.
    const auto enabled = [&](int control) {
        const QVariantMap bar = view.controlsMap();
        if (control == picker)
            return bar.value("pickerEnabled").toBool();
        for (const char *row : {"first", "firstTrailing", "second"})
            for (const QVariant &button : bar.value(row).toList())
                if (button.toMap().value("command").toInt() == control)
                    return button.toMap().value("enabled").toBool();
        ADD_FAILURE() << "no control " << control;
        return false;
    };
    // Everything a key could change, the changes recorded for the results included.
    const auto state = [&] {
        const auto &s = shown();
        return std::tuple{s.player.status, s.player.step,  s.player.lap,  s.mode,
                          s.player.intensityPct, s.player.offsetW, s.grade, s.resistance,
                          s.overlay.size(),  view.confirm()};
    };
    int disabledSeen = 0;
    for (const int modeIndex : {0, 1, 2, 3, 0}) {
        const auto mode = SegmentPicker::modeAt(std::size_t(modeIndex));
        view.pick(modeIndex);
        until([&] { return shown().mode == mode; });
        for (const Key &k : keys) {
            const std::string what = std::string(core::toString(mode)) + (shown().remaining ? "" : " by distance") +
                                     ", " + std::string(label(k.action));
            const bool acts = enabled(k.control);
            disabledSeen += acts ? 0 : 1;
            const auto before = state();
            press(k.key, k.text, k.modifiers);
            ride(2s);
            EXPECT_EQ(state() != before, acts) << what << (acts ? ": the key did nothing" : ": the key acted");
            // Back to riding in this mode.
            if (view.confirm() != Confirm::none)
                press(Qt::Key_Escape, "\x1b");
            if (shown().player.status == core::PlayerStatus::paused) {
                press(Qt::Key_Space, " ");
                until([&] { return shown().player.status == core::PlayerStatus::running; });
            }
            if (shown().mode != mode) {
                view.pick(modeIndex);
                until([&] { return shown().mode == mode; });
            }
        }
    }
    EXPECT_GE(disabledSeen, 9) << "the intensity steps outside ERG, the load steps in free mode, +1 min by distance";
}

// After the last step an ERG ride rides on with the trainer at the ride's
// grade: the header and the target tile name that state, as the trainer
// line does, in place of the ERG the workout had.
TEST_F(RideScreen, AfterTheLastStepTheScreenShowsOneState)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    launch(app, "20s 150w");
    until([&] { return view.content() == Content::cockpit; });
    QCoreApplication::processEvents();
    press(Qt::Key_Space, " ");
    until([&] { return shown().player.status == core::PlayerStatus::running && shown().player.step == 1; });
    until([&] { return shown().effectiveControl == "Pendiente 0,0 %"; });
    ride(1s);
    EXPECT_EQ(shown().mode, store::ControlMode::erg) << "the athlete's mode is kept";
    const TargetTile tile = view.cockpit()->target();
    EXPECT_EQ(tile.trainerLine.line().toStdString(), "Revavez: Pendiente 0,0 %");
    EXPECT_EQ(view.headerMap().value("mode").toMap().value("text").toString().toStdString(), "Pendiente");
    EXPECT_EQ(tile.modeLine.line().toStdString(), "Pendiente \u00B7 100\u202F%");
    EXPECT_EQ(tile.figure.shownText().toStdString(), "0,0");
    EXPECT_FALSE(view.headerMap().contains("powerMatch")) << "power match steers ERG only";
    save("ride-after-the-last-step");
}

// The ride settings button shows the focus ring when the keyboard brings
// the focus to it, and not when a click does.
TEST_F(RideScreen, TheSettingsButtonShowsTheFocusRingToTheKeyboard)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    riding(app, view);
    QQuickItem *button = find("settingsButton");
    ASSERT_TRUE(button);
    QQuickItem *ring = button->findChild<QQuickItem *>("focusRing", Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(ring) << "the button has a focus ring of its own";
    EXPECT_FALSE(ring->isVisible());
    button->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(button->hasActiveFocus());
    EXPECT_TRUE(ring->isVisible());
    const QRectF box(0, 0, button->width(), button->height());
    const QRectF around = ring->mapRectToItem(button, QRectF(0, 0, ring->width(), ring->height()));
    EXPECT_TRUE(around.contains(box) && around != box) << "around the icon";
    save("ride-settings-focus");
    button->setFocus(false);
    button->forceActiveFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(button->hasActiveFocus());
    EXPECT_FALSE(ring->isVisible());
}

// Escape answers either question with the way back to riding, as "Seguir"
// and "Cancelar" do; the ride runs on throughout.
TEST_F(RideScreen, EscapeOnTheFinishQuestionKeepsRiding)
{
    AppModel &app = ready();
    WorkoutViewState &view = show(app);
    rolling(app, view);

    press(Qt::Key_Period, "", Qt::ControlModifier);
    ASSERT_EQ(view.confirm(), Confirm::finish);
    press(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(view.confirm(), Confirm::none);

    press(Qt::Key_Period, "", Qt::ControlModifier);
    view.confirmPress(static_cast<int>(ConfirmBar::Command::toDiscard));
    ASSERT_EQ(view.confirm(), Confirm::discard);
    press(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(view.confirm(), Confirm::none);

    ride(2s);
    EXPECT_EQ(view.content(), Content::cockpit);
    EXPECT_EQ(shown().player.status, core::PlayerStatus::running);
}

// The cockpit is laid out again at every window size and whenever the finish
// question comes or goes: the header's chips and the target keep their whole
// texts at all of those sizes.
TEST_F(RideScreen, TextsStayWholeWhateverTheCockpitIsLaidOutFor)
{
    AppModel &app = ready();
    const auto whole = [](QQuickItem *text) {
        return text && text->isVisible() && !text->property("truncated").toBool() &&
               text->property("contentWidth").toReal() == text->implicitWidth();
    };

    // ERG with a power meter: the power-match chip, however the row is sized.
    WorkoutViewState &erg = show(app);
    riding(app, erg);
    press(Qt::Key_Space, " ");
    until([&] { return shown().player.status == core::PlayerStatus::running && shown().powerMatch.available; });
    ride(5s);  // the sensors' batteries join the header
    const auto chipText = [&] { return find("powerMatch")->findChild<QQuickItem *>("chipText"); };
    ASSERT_TRUE(find("powerMatch"));
    EXPECT_EQ(chipText()->property("text").toString(), QStringLiteral("POWER MATCH"));
    for (const int width : {1024, 1152, 1280})
        for (int height = 690; height <= 800; height += 10) {
            page->view().resize(width, height);
            ride(300ms);
            // Only a row with no room left cuts the chip.
            EXPECT_TRUE(whole(chipText()) || find("headerSpace")->width() < 1)
                << width << "×" << height << ": " << chipText()->width() << " of " << chipText()->implicitWidth();
        }

    // The grade, at the size the question gives the target tile here.
    WorkoutViewState &sim = show(app, design::ColorScheme::dark, {1280, 780});
    until([&] { return sim.content() == Content::cockpit; });
    sim.pick(1);
    until([&] { return shown().mode == store::ControlMode::sim; });
    const auto figure = [&] { return find("targetTile")->findChild<QQuickItem *>("figureText"); };
    ride(1s);
    EXPECT_EQ(figure()->property("text").toString(), QStringLiteral("0,0"));
    EXPECT_TRUE(whole(figure())) << "closed";
    sim.perform(ShortcutAction::finish);
    ride(1s);
    ASSERT_EQ(sim.confirm(), Confirm::finish);
    EXPECT_EQ(figure()->property("text").toString(), QStringLiteral("0,0"));
    EXPECT_TRUE(whole(figure())) << "asked: " << figure()->width() << " of " << figure()->implicitWidth();
    save("ride-confirm-grade");
}

// A workout with a long name, at the smallest window and at the first
// launch's: the title shrinks and is cut, while the header's chips and the
// next step's line keep their whole texts, the line broken only between words.
TEST_F(RideScreen, ALongWorkoutNameGivesWayToTheChipsAndTheNextStep)
{
    using namespace taldo::app::test;
    AppModel &app = ready();
    for (const QSize size : {QSize(1024, 680), QSize(1280, 800)}) {
        WorkoutViewState &view = show(app, design::ColorScheme::dark, size);
        if (!session->hasCore()) {
            runtime::syncWait(app.startWorkout(launchOf(compiled("10' 150w\n3' 230w @90-100rpm", longRideTitle))));
            until([&] { return view.content() == Content::cockpit; });
            press(Qt::Key_Space, " ");
            until([&] { return shown().player.status == core::PlayerStatus::running && shown().powerMatch.available; });
            ride(5s);  // the sensors' batteries join the header
        }
        until([&] { return view.content() == Content::cockpit && find("powerMatch"); });
        ride(300ms);
        const std::string at = QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString();
        save(QStringLiteral("ride-long-title-%1").arg(size.width()));

        QQuickItem *heading = find("title");
        ASSERT_TRUE(heading);
        EXPECT_TRUE(heading->property("truncated").toBool()) << at << ": the title gives way";
        int chips = 0;
        for (QQuickItem *chip : heading->parentItem()->findChildren<QQuickItem *>("chipText")) {
            if (!chip->isVisible())
                continue;
            ++chips;
            EXPECT_EQ(textFault(chip, true).toStdString(), "")
                << at << ": " << chip->property("text").toString().toStdString();
        }
        EXPECT_GE(chips, 2) << "the mode and the power match";
        QQuickItem *note = find("stepTile")->findChild<QQuickItem *>("noteText");
        ASSERT_TRUE(note);
        const QString line = noteLine(note);
        EXPECT_EQ(line.toStdString(), "próximo: Trabajo · 3' · 230 W · 90–100 rpm");
        EXPECT_EQ(textFault(note, true).toStdString(), "") << at;
    }
}

// The step tile's next step, short enough for one line or long enough for
// two, from the smallest window to the first launch's: it reads whole, on
// one line when it fits there, its lines broken between words, and never
// covers the countdown above it.
TEST_F(RideScreen, TheNextStepNeverCoversTheStepsCountdown)
{
    using namespace taldo::app::test;
    AppModel &app = ready();
    const auto box = [](QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    struct Case {
        std::string next;
        int lines;  // in the smallest window
    };
    for (const Case &c : {Case{"Suave", 1}, Case{"Suave en cadencia libre", 2}}) {
        WorkoutViewState &view = show(app);
        if (session->hasCore())
            runtime::syncWait(model->discardActive());
        until([&] { return view.content() == Content::setup; });
        const std::string workout = "2' 230w -- Umbral\n1' 110w -- " + c.next + "\n2' 230w";
        launch(app, workout);
        until([&] { return view.content() == Content::cockpit; });
        press(Qt::Key_Space, " ");
        until([&] { return shown().player.status == core::PlayerStatus::running; });
        ride(12s);
        // The ride screen of the main window from its smallest size to the
        // first launch's: the window less the rail and the menu bar.
        for (int step = 0; step <= 12; ++step) {
            const QSize size(975 + 256 * (step % 2), 655 + 10 * step);
            page->view().resize(size);
            ride(300ms);
            const std::string at =
                c.next + QStringLiteral(" at %1×%2").arg(size.width()).arg(size.height()).toStdString();
            QQuickItem *tile = find("stepTile");
            ASSERT_TRUE(tile) << at;
            QQuickItem *note = tile->findChild<QQuickItem *>("noteText");
            QQuickItem *figure = tile->findChild<QQuickItem *>("figureText");
            ASSERT_TRUE(note && figure) << at;
            EXPECT_EQ(noteLine(note).toStdString(),
                      "próximo: " + c.next + " · 1' · 110 W")
                << at;
            const int lines = note->property("lineCount").toInt();
            EXPECT_TRUE(step == 0 ? lines == c.lines : lines <= c.lines) << at << ": " << lines << " lines";
            EXPECT_EQ(textFault(note, true).toStdString(), "") << at;
            // The figure's row, its unit included, ends above the note's first line.
            const QRectF row = box(figure->parentItem());
            EXPECT_LE(std::max(row.bottom(), box(figure).bottom()), box(note).top() + layoutwalk::tolerance)
                << at << ": " << layoutwalk::rectText(box(figure)).toStdString() << " over "
                << layoutwalk::rectText(box(note)).toStdString();
        }
        save(QStringLiteral("ride-next-step-%1-lines").arg(c.lines));
    }
}

// A step's name of any length (it comes from workout files and the server)
// leaves the step tile's countdown its size in the smallest window: the
// tile's title stays on one line and gives way, as the card that names the
// step as it begins does within its width.
TEST_F(RideScreen, ALongStepNameLeavesTheCountdownItsSize)
{
    AppModel &app = ready();
    const auto countdownSize = [&](const std::string &name) {
        WorkoutViewState &view = show(app);
        if (session->hasCore())
            runtime::syncWait(model->discardActive());
        until([&] { return view.content() == Content::setup; });
        launch(app, "2' rampa 150-230w -- " + name + "\n1' 110w");
        until([&] { return view.content() == Content::cockpit; });
        press(Qt::Key_Space, " ");
        until([&] { return shown().player.status == core::PlayerStatus::running; });
        page->view().resize(QSize(975, 655));
        ride(1s);
        // The card over the cockpit as the step begins names it within its width.
        QQuickItem *card = find("overlayCard");
        EXPECT_TRUE(card && card->isVisible()) << name;
        for (QQuickItem *line : card ? card->childItems() : QList<QQuickItem *>()) {
            if (line->isVisible()) {
                EXPECT_LE(line->property("contentWidth").toReal(), line->width() + 1)
                    << name << ": " << line->property("text").toString().toStdString();
            }
        }
        ride(2s);
        QQuickItem *tile = find("stepTile");
        QQuickItem *figure = tile ? tile->findChild<QQuickItem *>("figureText") : nullptr;
        EXPECT_TRUE(figure) << name;
        if (!figure)
            return 0.0;
        for (QQuickItem *text : tile->findChildren<QQuickItem *>()) {
            if (text->inherits("QQuickText") && text->property("text").toString().startsWith(QStringLiteral("PASO"))) {
                EXPECT_EQ(text->property("lineCount").toInt(), 1) << name;
            }
        }
        save(QStringLiteral("ride-step-name-%1").arg(name.size()));
        const QFont font = figure->property("font").value<QFont>();
        return font.pixelSize() > 0 ? font.pixelSize() * 1.0 : font.pointSizeF();
    };
    const double shortName = countdownSize("Umbral");
    EXPECT_GT(shortName, 0);
    EXPECT_EQ(countdownSize("Bloque de umbral progresivo con cadencia alta en llano y respiración controlada"),
              shortName);
}
