/*
 * Checks what the bars, header and banners of the workout screen show for a given session state.
 * Each test fills a snapshot by hand, passes it to a static builder and compares the titles,
 * enabled flags, tones and order that come back; no session runs. Snapshot fields are set
 * independently of one another, so a test that removes the current step also has to clear the
 * remaining time or move the step index itself. One helper supplies a snapshot in the middle of a
 * step, and another flattens a controls bar into a list of strings that can be compared in one go.
 */
#include "app/screens/workout/BannerItem.h"
#include "app/screens/workout/ConfirmBar.h"
#include "app/screens/workout/ControlsBar.h"
#include "app/screens/workout/RideHeader.h"

#include "app/cockpit/CockpitFixtures.h"
#include "RideFixtures.h"

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using core::PlayerStatus;
using design::ChipTone;
using store::ControlMode;
using Command = ControlsBar::Command;
using app::testing::view;

namespace {

// "Title" when enabled, "(Title)" when not, for every control of the bar.
std::vector<std::string> faces(const ControlsBar &bar)
{
    // The list follows the bar's layout: "|" separates the trailing buttons of the first row and
    // "/" starts the second row. The picker adds its selected label, prefixed by "test:" or
    // "mode:" and followed by "(off)" when disabled, so its selected index has to be valid for its
    // labels. Full screen comes last.
    std::vector<std::string> out;
    const auto add = [&out](const WorkoutButton &b) { out.push_back(b.enabled ? b.title : "(" + b.title + ")"); };
    for (const auto &e : bar.first)
        add(e.button);
    out.push_back("|");
    for (const auto &e : bar.firstTrailing)
        add(e.button);
    out.push_back("/");
    for (const auto &e : bar.second)
        add(e.button);
    out.push_back(std::string(bar.testControl ? "test:" : "mode:") + bar.picker.labels[bar.picker.selected] +
                  (bar.picker.enabled ? "" : "(off)"));
    add(bar.fullScreen.button);
    return out;
}

// Starts with a current step and 120 s remaining, because skip, extend and repeat are disabled
// without a step. Tests of a free ride clear both fields afterwards.
session::Snapshot withStatus(PlayerStatus status, ControlMode mode = ControlMode::erg)
{
    session::Snapshot s;
    s.player.status = status;
    s.mode = mode;
    s.current = app::testing::ergStep(300, 200);
    s.remaining = 120;
    return s;
}

} // namespace

TEST(ControlsBar, StatesFollowStatusModeFinishingTestControlAndMaxEffort)
{
    struct Case {
        const char *what;
        session::Snapshot snapshot;
        bool finishing;
        std::vector<std::string> expected;
    };
    // The player status and the ride state are separate fields, and the helper sets just the
    // first. Both are ready here, and the two cases built from this snapshot are the ones that
    // list "Cancelar".
    auto ready = withStatus(PlayerStatus::ready);
    ready.rideState = store::RideState::ready;
    auto sim = withStatus(PlayerStatus::running, ControlMode::sim);
    sim.current.reset();
    sim.remaining.reset();
    // A test's control and the ride mode differ on purpose: the picker follows the test control
    // and reads "test:LIBRE", while the load buttons follow the mode and step in "niv".
    auto test = withStatus(PlayerStatus::running, ControlMode::resistance);
    test.testControl = session::TestControl::free;
    test.maxEffortStep = true;
    auto maxEffort = withStatus(PlayerStatus::paused, ControlMode::free);
    maxEffort.maxEffortStep = true;
    // The two free rides differ only in mode. In ERG the watt buttons have no step target to move
    // and are disabled; in resistance the load can still be changed without a step.
    auto freeRide = withStatus(PlayerStatus::running);
    freeRide.current.reset();
    freeRide.remaining.reset();
    auto freeRideResistance = freeRide;
    freeRideResistance.mode = ControlMode::resistance;
    // Some patterns to keep when adding a case: "Lap" is enabled only while running, and sound and
    // full screen stay enabled throughout, even while finishing or done. Auto-pause differs from a
    // pause in that "Reanudar" is shown but disabled. The minus signs are U+2212 rather than
    // hyphens, and decimals use a comma.
    const Case cases[] = {
        {"before the start", ready, false,
         {"Iniciar", "Saltar", "+1 min", "Repetir", "(Lap)", "|", "Sonido: sí", "Cancelar", "Terminar", "/", "−5 %",
          "+5 %", "−10 W", "+10 W", "mode:ERG", "Pantalla completa"}},
        {"finishing before the start", ready, true,
         {"(Iniciar)", "(Saltar)", "(+1 min)", "(Repetir)", "(Lap)", "|", "Sonido: sí", "(Cancelar)", "(Terminar)",
          "/", "(−5 %)", "(+5 %)", "(−10 W)", "(+10 W)", "mode:ERG(off)", "Pantalla completa"}},
        {"running in simulation without a step", sim, false,
         {"Pausar", "(Saltar)", "(+1 min)", "(Repetir)", "Lap", "|", "Sonido: sí", "Terminar", "/", "(−5 %)",
          "(+5 %)", "−0,5 %", "+0,5 %", "mode:Pendiente", "Pantalla completa"}},
        {"a test in resistance during a maximal effort", test, false,
         {"Pausar", "Saltar", "+1 min", "Repetir", "Lap", "|", "Sonido: sí", "Terminar", "/", "(−5 %)", "(+5 %)",
          "−5 niv", "+5 niv", "test:LIBRE", "Pantalla completa"}},
        {"paused free ride in a maximal effort", maxEffort, false,
         {"Reanudar", "Saltar", "+1 min", "Repetir", "(Lap)", "|", "Sonido: sí", "Terminar", "/", "(−5 %)", "(+5 %)",
          "(−10 W)", "(+10 W)", "mode:Libre(off)", "Pantalla completa"}},
        {"a free ride in ERG: no step whose target could move", freeRide, false,
         {"Pausar", "(Saltar)", "(+1 min)", "(Repetir)", "Lap", "|", "Sonido: sí", "Terminar", "/", "(−5 %)",
          "(+5 %)", "(−10 W)", "(+10 W)", "mode:ERG", "Pantalla completa"}},
        {"a free ride in resistance", freeRideResistance, false,
         {"Pausar", "(Saltar)", "(+1 min)", "(Repetir)", "Lap", "|", "Sonido: sí", "Terminar", "/", "(−5 %)",
          "(+5 %)", "−5 niv", "+5 niv", "mode:Resistencia", "Pantalla completa"}},
        {"auto-paused", withStatus(PlayerStatus::autopaused), false,
         {"(Reanudar)", "Saltar", "+1 min", "Repetir", "(Lap)", "|", "Sonido: sí", "Terminar", "/", "−5 %", "+5 %",
          "−10 W", "+10 W", "mode:ERG", "Pantalla completa"}},
        {"done", withStatus(PlayerStatus::done), false,
         {"(Iniciar)", "(Saltar)", "(+1 min)", "(Repetir)", "(Lap)", "|", "Sonido: sí", "Terminar", "/", "(−5 %)",
          "(+5 %)", "(−10 W)", "(+10 W)", "mode:ERG(off)", "Pantalla completa"}},
    };
    // The third argument is sound on and the last one is full screen, both held fixed here; the
    // next test flips them and checks their titles. The case's description is attached so that a
    // failure names the state.
    for (const Case &c : cases)
        EXPECT_EQ(faces(ControlsBar::make(c.snapshot, c.finishing, true, core::LiveRules::defaults(), false)),
                  c.expected)
            << c.what;
}

TEST(ControlsBar, TitlesFromTheLiveRulesSoundAndFullScreen)
{
    // The values are picked to show the rounding. Percent and watt steps drop their fraction, so
    // 2.5 reads 2 and 7.9 reads 7, while the grade keeps one decimal and 2 reads "2,0". The
    // resistance step of 1e30 does not fit a 64-bit integer, and casting such a double directly is
    // undefined behaviour in C++, so the value has to be limited before the conversion.
    auto rules = core::LiveRules::fromDictionary(
        {{"intensity_step_pct", 2.5}, {"target_step_w", 7.9}, {"grade_step_pct", 2}, {"resistance_step_pct", 1e30}});
    const auto bar = ControlsBar::make(withStatus(PlayerStatus::running), false, false, rules, true);
    EXPECT_EQ(bar.second[0].button.title, "−2 %");
    EXPECT_EQ(bar.second[1].button.title, "+2 %");
    EXPECT_EQ(bar.second[2].button.title, "−7 W");
    EXPECT_EQ(ControlsBar::loadStep(ControlMode::sim, rules), "2,0 %");
    EXPECT_EQ(ControlsBar::loadStep(ControlMode::resistance, rules), "9223372036854775807 niv") << "saturates";
    EXPECT_EQ(bar.firstTrailing[0].button.title, "Sonido: no");
    EXPECT_EQ(bar.fullScreen.button.title, "Salir de pantalla completa");
    // The stored title keeps its normal case and upper-casing happens only for display, which is
    // why the other checks compare "Pausar".
    EXPECT_EQ(bar.first[0].button.shownTitle(), QStringLiteral("PAUSAR"));
    EXPECT_EQ(bar.first[0].button.tone, WorkoutButton::Tone::prominent);
    EXPECT_EQ(bar.firstTrailing.back().button.tone, WorkoutButton::Tone::danger);
    // Index and value have to agree in both directions: the index the bar selected for ERG must
    // lead back to ERG, or a press on a segment would pick another mode.
    EXPECT_EQ(SegmentPicker::modeAt(bar.picker.selected), ControlMode::erg);
    EXPECT_EQ(SegmentPicker::testControlAt(1), session::TestControl::free);
    // The test's "LIBRE" and the mode's "Libre" read the same once upper-cased.
    EXPECT_EQ(QString::fromStdString(SegmentPicker::testControlPicker(session::TestControl::free, true).labels[1]),
              QString::fromStdString(SegmentPicker::modePicker(ControlMode::free, true).labels[3]).toUpper());
}

// The steps are read by what they change, in each mode's unit; the other
// buttons by their titles as written, not upper-cased.
TEST(ControlsBar, StepsReadByWhatTheyChange)
{
    // With the default rules the steps are 5 % of intensity, 10 W, 0,5 % of grade and 5 "niv", the
    // numbers that the phrases below contain.
    const auto rules = core::LiveRules::defaults();
    struct Case {
        ControlMode mode;
        const char *down, *up;
    };
    for (const Case &c : {Case{ControlMode::erg, "Reducir el objetivo 10 W", "Subir el objetivo 10 W"},
                          Case{ControlMode::sim, "Reducir la pendiente 0,5 %", "Subir la pendiente 0,5 %"},
                          Case{ControlMode::resistance, "Reducir la resistencia 5 niv", "Subir la resistencia 5 niv"}}) {
        // The third and fourth buttons change meaning with the mode, while the first two speak of
        // intensity in all three. The button's title is attached to the failure message, since the
        // visible sign and unit should match the spoken phrase.
        auto snapshot = withStatus(PlayerStatus::running);
        snapshot.mode = c.mode;
        const auto bar = ControlsBar::make(snapshot, false, true, rules, false);
        // Asserted rather than expected, because the lines below index up to 3 and would read past
        // the end of a shorter row.
        ASSERT_EQ(bar.second.size(), 4u);
        EXPECT_EQ(ControlsBar::spoken(bar.second[0]), "Reducir la intensidad 5 %");
        EXPECT_EQ(ControlsBar::spoken(bar.second[1]), "Subir la intensidad 5 %");
        EXPECT_EQ(ControlsBar::spoken(bar.second[2]), c.down) << bar.second[2].button.title;
        EXPECT_EQ(ControlsBar::spoken(bar.second[3]), c.up) << bar.second[3].button.title;
        EXPECT_EQ(ControlsBar::spoken(bar.first[0]), "Pausar");
        EXPECT_EQ(ControlsBar::spoken(bar.fullScreen), "Pantalla completa");
    }
}

TEST(ConfirmBar, QuestionsButtonsAndTransitions)
{
    // No question means no bar, returned as an empty optional. The lambda below dereferences the
    // result unchecked, so it may only be called with a real question.
    EXPECT_FALSE(ConfirmBar::make(Confirm::none, false));
    const auto faces = [](Confirm confirm, bool finishing) {
        std::vector<std::string> out;
        const auto bar = ConfirmBar::make(confirm, finishing);
        out.push_back(bar->question);
        for (const auto &entry : bar->buttons)
            out.push_back(entry.button.enabled ? entry.button.title : "(" + entry.button.title + ")");
        return out;
    };
    // The question is the first entry, followed by the buttons in display order. "Seguir" stays
    // enabled in both runs, so the rider can close the question even while a finish is under way.
    EXPECT_EQ(faces(Confirm::finish, false),
              (std::vector<std::string>{"¿Terminar la sesión?", "Terminar y guardar", "Descartar", "Seguir"}));
    // While a finish runs, neither bar can discard (it would race the file being written).
    EXPECT_EQ(faces(Confirm::finish, true),
              (std::vector<std::string>{"¿Terminar la sesión?", "(Terminar y guardar)", "(Descartar)", "Seguir"}));
    EXPECT_EQ(faces(Confirm::discard, false),
              (std::vector<std::string>{"¿Descartar esta sesión? Se borran sus datos.", "Descartar", "Cancelar"}));
    EXPECT_EQ(faces(Confirm::discard, true),
              (std::vector<std::string>{"¿Descartar esta sesión? Se borran sus datos.", "(Descartar)", "Cancelar"}));
    EXPECT_EQ(ConfirmBar::make(Confirm::finish, false)->buttons[0].button.tone, WorkoutButton::Tone::danger);

    using C = ConfirmBar::Command;
    // Discarding from the finish question takes a second step: that command swaps one question for
    // the other. The remaining four commands lead to none, which in turn yields no bar.
    EXPECT_EQ(ConfirmBar::after(C::toDiscard), Confirm::discard);
    for (const C command : {C::finishAndSave, C::keepRiding, C::discard, C::cancel})
        EXPECT_EQ(ConfirmBar::after(command), Confirm::none);
}

// Escape presses the way back to riding, also while a finish runs.
TEST(ConfirmBar, EscapeKeepsRiding)
{
    using C = ConfirmBar::Command;
    // The two questions use different commands for the way back, so Escape depends on the bar.
    // Both belong to buttons that stay enabled during a finish, as the test above shows. A
    // default-constructed bar asks nothing and leaves Escape without a command.
    for (const bool finishing : {false, true}) {
        EXPECT_EQ(ConfirmBar::make(Confirm::finish, finishing)->escape(), C::keepRiding);
        EXPECT_EQ(ConfirmBar::make(Confirm::discard, finishing)->escape(), C::cancel);
    }
    EXPECT_EQ(ConfirmBar{}.escape(), std::nullopt);
}

TEST(RideHeader, ChipsBadgesBackupsAndPowerMatch)
{
    session::Snapshot s;
    s.mode = ControlMode::erg;
    s.maxEffortStep = true;
    // The meter's name is longer than the chip allows: the expected text keeps its first 16
    // characters, "Medidor de poten". An offset of zero is written "±0 W", so it carries neither
    // plus nor minus.
    s.powerMatch = {true, true, session::MatchState::tracking, 0, "Medidor de potencia largo"};
    const ble::SensorSlot hr{ble::SensorKind::heart_rate, 1};
    const ble::SensorSlot meter{ble::SensorKind::power, 1};
    // Only the strap ends up with a badge. The meter has a figure of 80 but is reconnecting, and
    // the trainer is given no figure at all.
    s.sensors = {view(ble::SensorSlot::trainer, ble::DeviceStatus::connected, "R1"),
                 view(hr, ble::DeviceStatus::connected, "Banda", 40, "HRM"),
                 view(meter, ble::DeviceStatus::reconnecting, "Pedales", 80)};
    s.failover.backups = {{session::Metric::power, "Potencia: revavez"}, {session::Metric::hr, "FC: banda 2"}};
    // Only power has an active source. Its backup chip therefore carries that device's name, "R1",
    // as its third field, while the heart rate chip has no device to name and repeats its own
    // text.
    s.active = {{session::Metric::power, ble::SensorSlot::trainer}};
    core::TrainerProgram program;
    program.title = "Umbral";
    auto text = app::testing::cockpitText();
    // The chip size follows the label size of the text set: 17.5 gives 14.
    text.label = 17.5;
    const auto header = RideHeader::make(s, program, text);
    EXPECT_EQ(header.title, "Umbral");
    EXPECT_EQ(header.chipSize, 14);
    EXPECT_EQ(header.mode, (RideHeader::Chip{"ERG", ChipTone::accent, ""}));
    EXPECT_EQ(header.maxEffort, (RideHeader::Chip{"Esfuerzo máximo", ChipTone::warn, ""}));
    ASSERT_TRUE(header.powerMatch);
    EXPECT_EQ(header.powerMatch->chip.text, "Power Match · Medidor de poten · ±0 W");
    EXPECT_EQ(header.badges, (std::vector<RideHeader::Badge>{{hr, 40, "HRM"}}));
    EXPECT_EQ(header.backups, (std::vector<RideHeader::Chip>{{"Potencia: revavez", ChipTone::warn, "R1"},
                                                             {"FC: banda 2", ChipTone::warn, "FC: banda 2"}}));

    // Power match stays switched on in the snapshot, so its chip disappears because of the mode
    // and not for want of data.
    s.mode = ControlMode::sim;
    s.maxEffortStep = false;
    const auto sim = RideHeader::make(s, program, text);
    EXPECT_EQ(sim.mode.text, "Pendiente");
    EXPECT_FALSE(sim.maxEffort);
    EXPECT_FALSE(sim.powerMatch) << "only in ERG";
    EXPECT_EQ(RideHeader::modeText(ControlMode::resistance), "Resistencia");
    EXPECT_EQ(RideHeader::modeText(ControlMode::free), "Libre");

    struct Case {
        session::PowerMatchView view;
        std::string text;
        ChipTone tone;
        std::string value;
    };
    // The state picks the wording and tone, while the accessibility value depends on the on flag
    // alone: a fallback warns and still reads "activado". Off and fallback show no meter name.
    // Without a name the middle part is left out, so −12 gives "Power Match · −12 W", and positive
    // offsets carry an explicit plus.
    const Case cases[] = {
        {{false, true, session::MatchState::off, 0, "Pedales"}, "Power Match", ChipTone::neutral, "desactivado"},
        {{true, true, session::MatchState::fallback, 0, "Pedales"},
         "Power Match: medidor sin datos · ERG del revavez", ChipTone::warn, "activado"},
        {{true, true, session::MatchState::settling, -12, std::nullopt}, "Power Match · −12 W", ChipTone::accent,
         "activado"},
        {{true, true, session::MatchState::tracking, 7, "Pedales"}, "Power Match · Pedales · +7 W", ChipTone::accent,
         "activado"},
    };
    for (const Case &c : cases) {
        const auto button = RideHeader::powerMatchButton(c.view);
        EXPECT_EQ(button.chip.text, c.text);
        EXPECT_EQ(button.chip.tone, c.tone);
        EXPECT_EQ(button.accessibilityValue, c.value);
        EXPECT_EQ(button.on, c.view.on);
    }
}

// Past a workout's last step the trainer rides on at the ride's grade: the
// header names that mode, and power match, which steers ERG, leaves it.
TEST(RideHeader, PastTheLastStepTheModeInForce)
{
    session::Snapshot s;
    s.player.status = PlayerStatus::running;
    s.mode = ControlMode::erg;
    // Power match is off here, yet its chip is expected in ERG, where it offers the switch. Its
    // absence further down therefore comes from the position in the workout.
    s.powerMatch = {false, true, session::MatchState::off, 0, "Pedales"};
    core::TrainerProgram program;
    program.steps.resize(2);
    s.current = app::testing::ergStep(300, 200);
    // With two steps the indexes are 0 and 1, so this is the last step. Index 2 below equals the
    // step count and means past the end. The snapshot's mode stays ERG all along, so the header
    // cannot simply copy it.
    s.player.step = 1;
    auto header = RideHeader::make(s, program, app::testing::cockpitText());
    EXPECT_EQ(header.mode.text, "ERG");
    EXPECT_TRUE(header.powerMatch);
    s.current.reset();
    s.player.step = 2;
    header = RideHeader::make(s, program, app::testing::cockpitText());
    EXPECT_EQ(header.mode.text, "Pendiente");
    EXPECT_FALSE(header.powerMatch);
}

TEST(RideBanners, OneBannerPerConditionInOrder)
{
    session::Snapshot s;
    EXPECT_TRUE(BannerItem::items(s, std::nullopt).empty());
    s.storageError = "disco lleno";
    s.clockJumped = true;
    // The trainer slot appears twice, first lost and then connected, and one banner is expected,
    // for the lost entry.
    s.sensors = {view(ble::SensorSlot::trainer, ble::DeviceStatus::lost),
                 view(ble::SensorSlot::trainer, ble::DeviceStatus::connected)};
    const auto items = BannerItem::items(s, std::string("Sin conexión"));
    // The order goes by condition and not by severity: storage error, clock jump, the message
    // passed in, then the trainer, with bad and warn tones alternating. Inserting a new condition
    // shifts the indexes used below.
    const std::vector<BannerItem> expected{
        {"No se pudo escribir en el disco: disco lleno. Los datos siguen en memoria y se reintenta.", ChipTone::bad,
         BannerItem::Action::none},
        {"El equipo durmió: la sesión está en pausa", ChipTone::warn, BannerItem::Action::resume},
        {"Sin conexión", ChipTone::bad, BannerItem::Action::close},
        {"Revavez desconectado: el tiempo sigue según la política de caída.", ChipTone::warn,
         BannerItem::Action::none},
    };
    EXPECT_EQ(items, expected);
    EXPECT_EQ(items[1].actionTitle(), "Reanudar");
    EXPECT_EQ(items[2].actionTitle(), "Cerrar");
    // A banner without an action has no title at all, as opposed to an empty one, so callers can
    // tell whether to show a button.
    EXPECT_FALSE(items[0].actionTitle());

    // Connecting and reconnecting share one text. Using at(0) makes a missing banner throw and
    // fail the test instead of reading past the end.
    for (const auto status : {ble::DeviceStatus::connecting, ble::DeviceStatus::reconnecting}) {
        session::Snapshot t;
        t.sensors = {view(ble::SensorSlot::trainer, status)};
        EXPECT_EQ(BannerItem::items(t, std::nullopt).at(0).text,
                  "Revavez reconectando: el tiempo sigue según la política de caída.");
    }
    session::Snapshot other;
    other.sensors = {view({ble::SensorKind::heart_rate, 1}, ble::DeviceStatus::lost)};
    EXPECT_TRUE(BannerItem::items(other, std::nullopt).empty()) << "no trainer slot, no trainer banner";
}
