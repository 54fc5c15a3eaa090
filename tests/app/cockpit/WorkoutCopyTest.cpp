/*
 * Pins the exact Spanish text, rounding and tone that WorkoutCopy produces for workout steps,
 * targets, watt differences, status notices and heart rate zones. The tests are mostly tables of
 * input and expected output, run in a loop that prints the failing input or row name. Steps and
 * running snapshots come from the shared fixtures, and each test then sets only the fields it
 * needs. The notice table is the densest part: several rows set competing conditions at once, so
 * they fix which message wins as well as how it is worded.
 */
#include "app/screens/cockpit/WorkoutCopy.h"

#include "CockpitFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace taldo;
using namespace taldo::app;
using namespace taldo::app::testing;
using design::ChipTone;
using core::Notice;
using core::PlayerStatus;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(WorkoutCopy, WordsStepsAndTargets)
{
    EXPECT_EQ(WorkoutCopy::kindLabel("warmup"), "Calentamiento");
    EXPECT_EQ(WorkoutCopy::kindLabel("work"), "Trabajo");
    EXPECT_EQ(WorkoutCopy::kindLabel("rest"), "Recuperación");
    EXPECT_EQ(WorkoutCopy::kindLabel("cooldown"), "Vuelta a la calma");
    EXPECT_EQ(WorkoutCopy::kindLabel("free"), "Libre");
    // Matching is case-sensitive, and an unknown kind gets the same label as "free" instead of an
    // error.
    EXPECT_EQ(WorkoutCopy::kindLabel("Work"), "Libre");

    auto named = step("rest");
    // Trimming has to cover Unicode blanks as well as ASCII ones: here a no-break space leads and
    // an em space trails.
    named.name = " \t\u00A0Umbral\u2003 ";
    EXPECT_EQ(WorkoutCopy::stepTitle(named), "Umbral");
    // A name made only of blanks counts as missing, so the title falls back to the label of the
    // step's kind.
    named.name = "   ";
    EXPECT_EQ(WorkoutCopy::stepTitle(named), "Recuperación");
    named.name = "\nUmbral";
    EXPECT_EQ(WorkoutCopy::stepTitle(named), "\nUmbral") << "line breaks are not trimmed";

    struct Range { double lo, hi; const char *unit, *text; };
    // Both bounds are rounded before they are compared, so 149.6 and 150.4 both become 150 and
    // collapse to a single number. Halves round away from zero: -2.5 to 2.5 reads -3 to 3. One
    // non-finite bound is enough to replace the whole text with a dash, unit included.
    for (const auto &c : {Range{200, 240, "W", "200\u2013240 W"}, Range{149.6, 150.4, "ppm", "150 ppm"},
                          Range{99.5, 100.4, "W", "100 W"}, Range{88, 92, "ppm", "88\u201392 ppm"},
                          Range{-2.5, 2.5, "W", "-3\u20133 W"}, Range{nan, 100, "W", "—"}, Range{0, inf, "W", "—"}})
        EXPECT_EQ(WorkoutCopy::range(c.lo, c.hi, c.unit), c.text) << c.lo << " " << c.hi;

    // The same step gains fields from here on and none are cleared, so each expectation shows the
    // newer field beating those already set. From weakest to strongest: no target, heart rate
    // range, full power range, fixed ERG watts, ramp, all-out. The ramp text takes its start from
    // erg_w, giving 150 to 250.
    auto s = step("work", 300);
    EXPECT_EQ(WorkoutCopy::target(s), "libre");
    s.hr_lo_bpm = 140;
    s.hr_hi_bpm = 150;
    s.target_lo_w = 200;  // a lone power bound counts as absent
    EXPECT_EQ(WorkoutCopy::target(s), "140\u2013150 ppm");
    s.target_hi_w = 240;
    EXPECT_EQ(WorkoutCopy::target(s), "200\u2013240 W");
    s.erg_w = 150;
    EXPECT_EQ(WorkoutCopy::target(s), "150 W");
    s.ramp_to_w = 250;
    EXPECT_EQ(WorkoutCopy::target(s), "150\u2192250 W");
    s.all_out = true;
    EXPECT_EQ(WorkoutCopy::target(s), "máximo");

    // Whole minutes are written as 5', other durations as minutes and seconds (90 s gives 1:30),
    // and a step without a duration as "abierto". The cadence part appears only when the step has
    // cadence bounds.
    auto label = ergStep(300, 200);
    label.cadence_lo = 85;
    label.cadence_hi = 95;
    EXPECT_EQ(WorkoutCopy::stepLabel(label), "5' \u00B7 200 W \u00B7 85\u201395 rpm");
    EXPECT_EQ(WorkoutCopy::stepLabel(step("free")), "abierto \u00B7 libre");
    EXPECT_EQ(WorkoutCopy::stepLabel(ergStep(90, 120)), "1:30 \u00B7 120 W");
}

TEST(WorkoutCopy, SignsWatts)
{
    struct Case { double w; const char *text; };
    // The sign is chosen after rounding, so -0.4 becomes a plain 0 W while 0.5 becomes +1 W.
    // Negative values use the true minus sign U+2212, unlike range(), which keeps the ASCII
    // hyphen. A huge finite value such as -1e300 is clamped to the 64-bit integer limit instead of
    // overflowing.
    for (const auto &c : {Case{-0.4, "0 W"}, Case{0.5, "+1 W"}, Case{-2.5, "\u22123 W"}, Case{12, "+12 W"},
                          Case{0, "0 W"}, Case{nan, "—"}, Case{-inf, "—"}, Case{-1e300, "\u22129223372036854775807 W"}})
        EXPECT_EQ(WorkoutCopy::signedWatts(c.w), c.text) << c.w;
}

// One row of the notice table: set edits a fresh running snapshot and an empty program, and text
// and tone are what notice() must then return.
struct NoticeCase {
    const char *name;
    std::function<void(session::Snapshot &, core::TrainerProgram &)> set;
    std::string text;
    ChipTone tone;
};

TEST(WorkoutCopy, NoticeRowsInOrder)
{
    // Left unnamed on purpose, so the announcements below must build its title from the kind
    // "rest"; its 120 s read as 2'.
    const auto recovery = [] {
        auto s = ergStep(120, 120);
        s.kind = "rest";
        return s;
    }();
    const auto work = [] {
        auto s = ergStep(300, 250);
        s.name = "Umbral";
        return s;
    }();
    const std::string complete = "Sesión completa: sigue pedaleando (se graba) o pulsa Terminar.";
    const std::vector<NoticeCase> cases{
        {"ready", [](auto &s, auto &) { s.player.status = PlayerStatus::ready; },
         "Listo: iniciar o barra espaciadora.", ChipTone::accent},
        {"slept even with trainer lost",
         [](auto &s, auto &) {
             // The status is paused and the trainer is lost as well, yet the clock jump message
             // must win over both.
             s.player.status = PlayerStatus::paused;
             s.clockJumped = true;
             s.lastNotice = Notice::trainerLost();
         },
         "El equipo durmió: la sesión está en pausa.", ChipTone::warn},
        {"trainer lost",
         [](auto &s, auto &) {
             s.player.status = PlayerStatus::paused;
             s.lastNotice = Notice::trainerLost();
         },
         "Revavez desconectado: pausa automática.", ChipTone::warn},
        {"paused, toast ignored",
         [](auto &s, auto &) {
             s.player.status = PlayerStatus::paused;
             s.failover.toast = session::FailoverToast{"Potencia: medidor", 0};
         },
         "En pausa: reanuda con la barra espaciadora.", ChipTone::warn},
        {"autopaused", [](auto &s, auto &) { s.player.status = PlayerStatus::autopaused; },
         "Pausa automática: retoma pedaleando.", ChipTone::warn},
        {"done", [](auto &s, auto &) { s.player.status = PlayerStatus::done; }, complete, ChipTone::good},
        {"next at 10 s",
         [&](auto &s, auto &) {
             // An upcoming step also outranks a pending toast. With an empty program the
             // announcement window is 10 s, inclusive; the next two rows show that 11 s and 0 s
             // fall outside it.
             s.next = recovery;
             s.remaining = 10;
             s.failover.toast = session::FailoverToast{"Potencia: medidor", 0};
         },
         "Próximo en 10 s: Recuperación \u00B7 2' \u00B7 120 W", ChipTone::accent},
        {"next at 11 s is not announced",
         [&](auto &s, auto &) {
             s.next = recovery;
             s.remaining = 11;
         },
         "Libre: pedalea a tu ritmo.", ChipTone::neutral},
        {"next at 0 s is not announced",
         [&](auto &s, auto &) {
             s.next = recovery;
             s.remaining = 0;
         },
         "Libre: pedalea a tu ritmo.", ChipTone::neutral},
        {"next without remaining", [&](auto &s, auto &) { s.next = recovery; }, "Libre: pedalea a tu ritmo.",
         ChipTone::neutral},
        {"the program's own notice time",
         [&](auto &s, auto &p) {
             // The program's rule widens the window from 10 to 15 s, so 15 s remaining is
             // announced, and it takes precedence over the current step's own label.
             p.rules["next_step_notice_s"] = 15;
             p.steps = {work, recovery};
             s.current = work;
             s.next = recovery;
             s.remaining = 15;
         },
         "Próximo en 15 s: Recuperación \u00B7 2' \u00B7 120 W", ChipTone::accent},
        {"toast over erg blocked",
         [](auto &s, auto &) {
             s.failover.toast = session::FailoverToast{"Potencia: medidor", 0};
             s.ergBlocked = true;
         },
         "Potencia: medidor", ChipTone::warn},
        {"erg blocked", [](auto &s, auto &) { s.ergBlocked = true; }, "Paso ERG sin revavez: se graba sin control",
         ChipTone::warn},
        {"ramp failed", [](auto &s, auto &) { s.lastNotice = Notice::rampFailed(2); },
         "Fin de la rampa: potencia bajo el objetivo. Vuelta a la calma.", ChipTone::warn},
        {"cadence low", [](auto &s, auto &) { s.lastNotice = Notice::cadenceLow(85, 95); },
         "Cadencia baja: sube a 85\u201395 rpm", ChipTone::warn},
        {"cadence low without bounds", [](auto &s, auto &) { s.lastNotice = Notice::cadenceLow({}, {}); },
         "Cadencia baja: sube a —", ChipTone::warn},
        {"cadence high", [](auto &s, auto &) { s.lastNotice = Notice::cadenceHigh({}, 100); },
         "Cadencia alta: baja a \u2264 100 rpm", ChipTone::warn},
        {"spiral on", [](auto &s, auto &) { s.lastNotice = Notice::spiralOn(); },
         "TALDO bajó el objetivo para que recuperes.", ChipTone::warn},
        {"spiral off", [](auto &s, auto &) { s.lastNotice = Notice::spiralOff(); }, "Objetivo recuperado.",
         ChipTone::good},
        {"resume", [](auto &s, auto &) { s.lastNotice = Notice::resume(); }, "Retomado.", ChipTone::neutral},
        {"cadence back", [](auto &s, auto &) { s.lastNotice = Notice::cadenceBack(); }, "Cadencia en objetivo.",
         ChipTone::good},
        {"done notice", [](auto &s, auto &) { s.lastNotice = Notice::done(); }, complete, ChipTone::good},
        {"autopause falls through to the step",
         [&](auto &s, auto &p) {
             // An autopause notice left over while the player is running has no text of its own,
             // so the current step's label is shown. The last two rows separate two cases without
             // a current step: a program with no steps means free riding, while one that has steps
             // counts as finished.
             p.steps = {work};
             s.current = work;
             s.lastNotice = Notice::autopause();
         },
         "Umbral \u00B7 5' \u00B7 250 W", ChipTone::neutral},
        {"program without steps", [](auto &, auto &) {}, "Libre: pedalea a tu ritmo.", ChipTone::neutral},
        {"past the last step", [&](auto &, auto &p) { p.steps = {work}; }, complete, ChipTone::good},
    };
    // Snapshot and program are rebuilt for each row, so no state carries over and the order of
    // rows does not affect the results.
    for (const auto &c : cases) {
        auto snapshot = running();
        core::TrainerProgram program;
        c.set(snapshot, program);
        const auto notice = WorkoutCopy::notice(&snapshot, &program);
        EXPECT_EQ(notice.text, c.text) << c.name;
        EXPECT_EQ(notice.tone, c.tone) << c.name;
    }
    // Without a snapshot the text matches the ready state, but the tone is neutral instead of
    // accent.
    EXPECT_EQ(WorkoutCopy::notice(nullptr, nullptr), (NoticeText{"Listo: iniciar o barra espaciadora.", ChipTone::neutral}));
    auto free = running();
    EXPECT_EQ(WorkoutCopy::notice(&free, nullptr).text, "Libre: pedalea a tu ritmo.");
    free.next = recovery;
    free.remaining = 10;
    EXPECT_EQ(WorkoutCopy::notice(&free, nullptr).tone, ChipTone::accent) << "the default rules without a program";
}

core::ThresholdUsed lthrOf(double value)
{
    core::ThresholdUsed t;
    t.metric = "lthr";
    t.value = value;
    return t;
}

TEST(WorkoutCopy, HeartRateZones)
{
    core::TrainerProgram zoned;
    // Zones are given by lower bound only, with no upper bound, so a zone ends where the next
    // begins.
    for (double lo : {0.0, 120.0, 140.0, 160.0})
        zoned.hr_zones.push_back({"Z", lo, std::nullopt});
    struct Case { std::optional<double> hr; std::optional<ZoneRef> zone; };
    // A value equal to a lower bound belongs to that zone: 140 is zone 3 of 4, while 119.9 is
    // still zone 1. Readings below the first bound are held in zone 1, and a missing or NaN
    // reading has no zone.
    for (const auto &c : {Case{119.9, ZoneRef{1, 4}}, Case{140, ZoneRef{3, 4}}, Case{200, ZoneRef{4, 4}},
                          Case{-5, ZoneRef{1, 4}}, Case{std::nullopt, std::nullopt}, Case{nan, std::nullopt}})
        EXPECT_EQ(WorkoutCopy::hrZone(c.hr, zoned), c.zone) << c.hr.value_or(-1);

    core::TrainerProgram lthr;
    lthr.thresholds.push_back(lthrOf(170));
    // Without explicit zones, five are derived as fractions of the lthr threshold. With 170, the
    // second zone starts at 0.81 × 170 = 137.7, so 137 is zone 1; the fourth starts at 0.94 × 170
    // = 159.8, so 160 is zone 4.
    for (const auto &c : {Case{137, ZoneRef{1, 5}}, Case{160, ZoneRef{4, 5}}, Case{170, ZoneRef{5, 5}},
                          Case{inf, std::nullopt}})
        EXPECT_EQ(WorkoutCopy::hrZone(c.hr, lthr), c.zone) << *c.hr;
    // A threshold of 100 makes bpm equal to percent, which exposes the bounds directly: 81, 89, 94
    // and 100.
    core::TrainerProgram hundred;
    hundred.thresholds.push_back(lthrOf(100));
    for (const auto &c : {Case{80.99, ZoneRef{1, 5}}, Case{81, ZoneRef{2, 5}}, Case{89, ZoneRef{3, 5}},
                          Case{94, ZoneRef{4, 5}}, Case{99.99, ZoneRef{4, 5}}, Case{100, ZoneRef{5, 5}}})
        EXPECT_EQ(WorkoutCopy::hrZone(c.hr, hundred), c.zone) << "each bound belongs to the higher zone: " << *c.hr;
    // With neither zones nor a threshold there is nothing to place the reading in, and a threshold
    // of zero is treated the same way.
    EXPECT_EQ(WorkoutCopy::hrZone(150, core::TrainerProgram{}), std::nullopt);
    lthr.thresholds.front().value = 0;
    EXPECT_EQ(WorkoutCopy::hrZone(150, lthr), std::nullopt);
}

} // namespace
