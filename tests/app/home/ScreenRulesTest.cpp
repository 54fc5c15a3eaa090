/*
 * Checks the texts, chips, tiles and on/off rules that the home, login and settings screens show,
 * by calling the static functions of their views with plain values. No screen, clock or server
 * takes part: a test fills a session, a week or a profile by hand and compares what comes back,
 * where an empty optional means that nothing is shown. Several tests go on changing one record
 * between checks, so a later check depends on the fields set or cleared above it. The endpoint
 * test alone keeps state outside its own variables, in a settings file in a temporary folder.
 */
#include "app/screens/account/LoginView.h"
#include "app/screens/account/SettingsView.h"
#include "app/screens/home/HomeView.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;

// The greeting takes the first word of the name. No name and an empty name differ: the first gives
// no comma, the second keeps "Hola, " with nothing after it, and a name of two blanks is appended
// as it stands.
TEST(HomeViewRules, HeaderAndTitles)
{
    EXPECT_EQ(HomeView::greeting("Ana María"), "Hola, Ana");
    EXPECT_EQ(HomeView::greeting(std::nullopt), "Hola");
    EXPECT_EQ(HomeView::greeting(""), "Hola, ");
    EXPECT_EQ(HomeView::greeting("  "), "Hola,   ");
    EXPECT_EQ(HomeView::dateLine("2024-07-03"), "Mié 3 jul");
    // With both reasons present the missing account wins over the missing connection, so one chip
    // at most is shown.
    EXPECT_EQ(HomeView::headerChip(true, false), (ChipText{"Sin cuenta", ChipTone::warn}));
    EXPECT_EQ(HomeView::headerChip(false, false), (ChipText{"Sin conexión", ChipTone::warn}));
    EXPECT_EQ(HomeView::headerChip(false, true), std::nullopt);
}

// Follows one session from planned to done. The planned tiles read the session until a program is
// given, and the done tiles join the ride recorded here with what the server reports.
TEST(HomeViewRules, PlannedAndDoneBodies)
{
    api::TrainerSessionOut s;
    s.date = "2024-07-02";
    s.key = true;
    s.source = "tp";
    s.duration_s = 3600;
    // A half on purpose: 64.5 shows as 65, while rounding halves to even would give 64. The ride's
    // 214.5 W below tests the same with 215.
    s.target_tss = 64.5;
    EXPECT_EQ(HomeView::todayLabel(s, "2024-07-01"), "Próxima sesión");
    EXPECT_EQ(HomeView::todayLabel(s, "2024-07-02"), "Revavez hoy");
    // The day before the session gives "Mañana"; the chips come in a fixed order, day, key
    // session, source, download state.
    EXPECT_EQ(HomeView::plannedChips(s, "2024-07-01", false, true),
              (std::vector<ChipText>{{"Mañana", ChipTone::accent},
                                     {"Clave", ChipTone::accent},
                                     {"TP", ChipTone::neutral},
                                     {"Sin descargar", ChipTone::warn}}));
    // Without the program the duration comes from the session, 3600 s as 1:00:00, and the FTP tile
    // keeps its place with no value and a note that says why.
    const auto without = HomeView::plannedTiles(s, std::nullopt);
    EXPECT_EQ(without[0].value, "1:00:00");
    EXPECT_EQ(without[1].value, "65");
    EXPECT_EQ(without[2], (StatTileText{"FTP usado", std::nullopt, "W", "faltante hasta descargar"}));
    core::TrainerProgram program;
    // The program's own length replaces the session's: 3725 s is 1 h, 2 min and 5 s, so the tile
    // changes from 1:00:00 to 1:02:05.
    program.total_s = 3725;
    program.ftp_used_w = 249.5;
    const auto with = HomeView::plannedTiles(s, program);
    EXPECT_EQ(with[0].value, "1:02:05");
    EXPECT_EQ(with[2], (StatTileText{"FTP usado", "250", "W", std::nullopt}));
    EXPECT_EQ(HomeView::programNote(false, true), "El programa no está descargado y no hay conexión: faltante.");
    EXPECT_EQ(HomeView::programNote(false, false), "El programa se descargará al abrir.");
    EXPECT_FALSE(HomeView::openEnabled(true, false));
    EXPECT_FALSE(HomeView::openEnabled(false, true));

    store::RideSummary summary;
    summary.elapsed_s = 3725;
    summary.avgPowerW = 214.5;
    summary.kj = 700.2;
    summary.avgHr = 141.49;
    // The ride alone gives four tiles. TSS and NP come from the server's record and are appended
    // after them, which makes six, so the first four keep their positions.
    EXPECT_EQ(HomeView::doneTiles(s, summary).size(), 4u);
    s.done = api::TrainerDoneOut{};
    s.done->tss = 70;
    s.done->np_w = 230;
    const auto tiles = HomeView::doneTiles(s, summary);
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(tiles[0].value, "1:02:05");
    EXPECT_EQ(tiles[1].value, "215");
    EXPECT_EQ(tiles[3].value, "141");
    EXPECT_EQ(tiles[4].label, "TSS");
    EXPECT_EQ(tiles[5].label, "NP");
    // Under an hour the hours are left out: 1500 s is 25:00, not 0:25:00.
    s.done->duration_s = 1500;
    EXPECT_EQ(HomeView::doneTiles(s, std::nullopt)[0].value, "25:00") << "the server's duration without a ride here";
}

// Which parts of the today card are visible, for each body. The program and the ride matter only
// within the body they belong to.
TEST(HomeViewRules, TodayCardParts)
{
    using Body = HomeView::Body;
    using Parts = HomeView::TodayParts;
    // The six flags are positional. As the cases show, the first goes with no session, the second
    // with any session, the third with a planned one; the fourth and fifth split a planned day by
    // whether its program is cached, and the sixth needs a done day with its ride here. Reordering
    // the members of the parts would change what these rows mean.
    struct Case {
        const char *name;
        Body body;
        bool program;
        bool ridden;
        Parts parts;
    };
    const Parts none{true, false, false, false, false, false};
    // The elements spell out Case because a loop over bare nested braces has no type to deduce.
    // All rows share one assertion, so the name in its message tells which one failed.
    for (const Case &c : {
             Case{"no session", Body::none, false, false, none},
             Case{"no session, a program left over", Body::none, true, true, none},
             Case{"planned, program cached", Body::planned, true, false, {false, true, true, true, false, false}},
             Case{"planned without program", Body::planned, false, false, {false, true, true, false, true, false}},
             Case{"done here", Body::done, true, true, {false, true, false, false, false, true}},
             Case{"done elsewhere", Body::done, false, false, {false, true, false, false, false, false}},
         })
        EXPECT_EQ(HomeView::todayParts(c.body, c.program, c.ridden), c.parts) << c.name;
}

// A free ride has no steps but still carries rules, and no planned id ties it to a session. The
// home screen's test compares the pending launch with a second call for the same day, so two calls
// for one day must compare equal.
TEST(HomeViewRules, FreeRide)
{
    const auto launch = HomeView::freeRide("2024-07-01");
    EXPECT_EQ(launch.program.kind, "free");
    EXPECT_EQ(launch.program.title, "Rodaje libre");
    EXPECT_EQ(launch.program.on, "2024-07-01");
    EXPECT_TRUE(launch.program.steps.empty());
    EXPECT_FALSE(launch.program.rules.empty());
    EXPECT_EQ(launch.program.power_zones_model, "manual");
    EXPECT_FALSE(launch.plannedId);
    EXPECT_FALSE(launch.isMetabolicVisit);
}

// The week card prefers TSS and falls back to duration; the metabolic tiles each have their own
// number of decimals.
TEST(HomeViewRules, WeekAndMetabolicCards)
{
    api::PlanWeek week;
    week.tss_pct = 92;
    week.done_sessions = 2;
    week.planned_sessions = 4;
    week.done_duration_s = 5400;
    week.planned_duration_s = 10800;
    week.done_tss = 154.5;
    week.planned_tss = 300;
    EXPECT_EQ(HomeView::weekPct(week), 92);
    EXPECT_EQ(HomeView::weekChip(week), "TSS");
    EXPECT_EQ(HomeView::sessionsLine(week), "2 de 4 sesiones · 1:30:00 de 3:00:00");
    EXPECT_EQ(HomeView::tssLine(week), "TSS 155 de 300");
    // Now without a TSS percentage or plan: the bar and its chip turn to duration, 45. The TSS
    // line disappears although 154.5 is still done, since it needs a plan to compare with, whereas
    // the sessions line stays and puts a dash for the missing planned time.
    week.tss_pct.reset();
    week.duration_pct = 45;
    week.planned_tss.reset();
    week.done_duration_s = 1500;
    week.planned_duration_s.reset();
    EXPECT_EQ(HomeView::weekPct(week), 45);
    EXPECT_EQ(HomeView::weekChip(week), "Duración");
    EXPECT_EQ(HomeView::sessionsLine(week), "2 de 4 sesiones · 25:00 de —");
    EXPECT_EQ(HomeView::tssLine(week), std::nullopt);
    EXPECT_EQ(HomeView::weekChip(std::nullopt), "Duración");

    api::MetabolicProfileOut profile;
    // 58.25 is exactly halfway and shows as 58.2, unlike the whole-number tiles, where 287.5 gives
    // 288 and 41.5 gives 42.
    profile.vo2max = 58.25;
    profile.vlamax = 0.456;
    profile.threshold_w = 287.5;
    profile.threshold_w_kg = 4.04;
    profile.fatmax_w = 180.4;
    profile.mfo_g_h = 41.5;
    const auto tiles = HomeView::metabolicTiles(profile);
    EXPECT_EQ(tiles[0].value, "58.2");
    EXPECT_EQ(tiles[1].value, "0.46");
    EXPECT_EQ(tiles[2], (StatTileText{"Umbral", "288", "W", "4.0 W/kg"}));
    EXPECT_EQ(tiles[3].note, "MFO 42 g/h");
    EXPECT_EQ(HomeView::metabolicEmpty(std::nullopt),
              "Sin perfil metabólico: haz la batería QV-7 desde Plan › Tests.");
}

// A light check before a code is requested. Blanks around the address are ignored, the no-break
// space included; a second @ is accepted, and the dot may stand before the @, as in "a.b@c".
TEST(LoginRules, Address)
{
    for (const char *valid : {"ana@correo.es", " \tana@correo.es\u00a0 ", "a@b@c.d", "a.b@c"})
        EXPECT_TRUE(LoginView::emailValid(valid)) << valid;
    // A missing dot fails, and so does an @ at either end. The newline in the last case is
    // followed by more text, so trimming the ends does not remove it.
    for (const char *invalid : {"ana@correo", "@correo.es", "ana.correo.es@", "", "ana@correo.es\n@"})
        EXPECT_FALSE(LoginView::emailValid(invalid)) << invalid;
    EXPECT_EQ(LoginView::hint("\t ana@correo.es "), "Te enviamos un código a ana@correo.es.");
}

// Only decimal digits reach the auth service, as ASCII digits.
TEST(LoginRules, CodeFilter)
{
    // Digits of other scripts are converted, while ½ and the single character Ⅻ are numbers but
    // not decimal digits and are dropped: "Ⅻ12" keeps the 12 typed after it. The cut to six comes
    // after the filtering, so "123 456" loses its space and no digit.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"12a34", "1234"},          {"123 456", "123456"}, {"123-456", "123456"}, {"12345678", "123456"},
        {"١٢٣٤٥٦", "123456"},       {"½123456", "123456"}, {"۱۲۳۴۵۶۷", "123456"}, {"Ⅻ12", "12"},
        {"１２３４５６", "123456"}};
    for (const auto &[typed, kept] : cases)
        EXPECT_EQ(LoginView::filterCode(typed), kept) << typed;
    EXPECT_FALSE(LoginView::signInEnabled("12345", false));
    EXPECT_TRUE(LoginView::signInEnabled("123456", false));
    EXPECT_FALSE(LoginView::signInEnabled("123456", true));
}

// The second text begins like the first and has the same tone, so matching by prefix or by tone
// would let it through.
TEST(LoginRules, OnlyTheExpiryBanner)
{
    const BannerLine expired{"Sesión expirada: inicia sesión de nuevo.", ChipTone::warn};
    EXPECT_EQ(LoginView::banner(expired), expired);
    EXPECT_EQ(LoginView::banner(BannerLine{"Sesión expirada: inicia sesión de nuevo al terminar.", ChipTone::warn}),
              std::nullopt);
    EXPECT_EQ(LoginView::banner(std::nullopt), std::nullopt);
}

// Resistance shows whole percents and sim shows one decimal. Changing mode fits the value to the
// new mode's limit: 100 becomes 20 in sim, and going back leaves 20, as the old value is not
// remembered. The 4.5 stays 4.5 in resistance even though its text reads "4 %".
TEST(SettingsRules, StepperTextsAndModes)
{
    using Mode = MaxEffortSetting::Mode;
    EXPECT_EQ(SettingsView::maxEffortText({Mode::resistance, 40}), "40 %");
    EXPECT_EQ(SettingsView::maxEffortText({Mode::resistance, 4.5}), "4 %");
    EXPECT_EQ(SettingsView::maxEffortText({Mode::sim, 4.5}), "4.5 %");
    EXPECT_EQ(SettingsView::withMode({Mode::resistance, 100}, Mode::sim), (MaxEffortSetting{Mode::sim, 20}));
    EXPECT_EQ(SettingsView::maxEffortText(SettingsView::withMode({Mode::resistance, 100}, Mode::sim)), "20.0 %");
    EXPECT_EQ(SettingsView::withMode({Mode::sim, 20}, Mode::resistance), (MaxEffortSetting{Mode::resistance, 20}));
    EXPECT_EQ(SettingsView::withMode({Mode::sim, 4.5}, Mode::resistance).value, 4.5);
    EXPECT_EQ(SettingsView::clampRetention(6), 7);
    EXPECT_EQ(SettingsView::clampRetention(366), 365);
    EXPECT_EQ(SettingsView::retentionText(30), "30 días");
}

// Up to 16 characters nothing of the key is readable. With 17, the first six and last four appear
// around eight dots, although seven characters are hidden, so the dots do not give the length
// away.
TEST(SettingsRules, KeyMaskAndAccount)
{
    EXPECT_EQ(SettingsView::keyMask(""), "");
    EXPECT_EQ(SettingsView::keyMask("abcdefghijklmnop"), "••••••••••••••••");
    EXPECT_EQ(SettingsView::keyMask("abcdefghijklmnopq"), "abcdef••••••••nopq");
    // The accents make this key longer than 16 in bytes and in code points; counting either would
    // uncover its ends.
    EXPECT_EQ(SettingsView::keyMask("éé́bcdefghijklmnñ"), "••••••••••••••••") << "16 characters as read";
    EXPECT_EQ(SettingsView::accountText(sync::SignedIn{"u", "ana@correo.es"}), "ana@correo.es");
    EXPECT_EQ(SettingsView::accountText(sync::SignedIn{"u", std::nullopt}), "Cuenta TALDO");
    // A locked account is still an account: it has the generic name, and its note during a ride
    // speaks of signing out, not in.
    EXPECT_EQ(SettingsView::accountText(sync::Locked{402}), "Cuenta TALDO");
    EXPECT_EQ(SettingsView::accountText(sync::SignedOut{}), "Sin cuenta");
    EXPECT_EQ(SettingsView::accountNote(sync::SignedOut{}, true), "Termina el entrenamiento antes de iniciar sesión.");
    EXPECT_EQ(SettingsView::accountNote(sync::Locked{403}, true), "Termina el entrenamiento antes de cerrar sesión.");
    EXPECT_EQ(SettingsView::accountNote(sync::Locked{403}, false), std::nullopt);
}

// The lock chip depends on the state alone, not on the status code it carries.
TEST(SettingsRules, Chips)
{
    const ChipText locked{"Bloqueada", ChipTone::warn};
    EXPECT_EQ(SettingsView::lockedChip(sync::Locked{402}), locked);
    EXPECT_EQ(SettingsView::lockedChip(sync::Locked{500}), locked);
    EXPECT_EQ(SettingsView::lockedChip(sync::SignedIn{"u", "ana@correo.es"}), std::nullopt);
    EXPECT_EQ(SettingsView::lockedChip(sync::SignedOut{}), std::nullopt);
    EXPECT_EQ(SettingsView::restartChip(true), (ChipText{"Requiere reiniciar", ChipTone::warn}));
    EXPECT_EQ(SettingsView::restartChip(false), std::nullopt);
    EXPECT_TRUE(SettingsView::accountEnabled(false));
    EXPECT_FALSE(SettingsView::accountEnabled(true)) << "signing in or out waits for the ride";
}

// An override is stored trimmed, and only if it differs from the default; a restart is asked for
// when the address the next start would use is not the running one.
TEST(SettingsRules, EndpointOverrides)
{
    // Declared before the settings, so that they write their file and close before the folder is
    // removed.
    QTemporaryDir dir;
    QSettings defaults(dir.path() + "/d.ini", QSettings::IniFormat);
    const api::Config running = api::Config::default_();
    SettingsView::storeEndpoint(defaults, api::Config::apiBaseKey, "  " + running.apiBase.text() + "\n");
    EXPECT_FALSE(defaults.contains("taldo.apiBase"));
    EXPECT_FALSE(SettingsView::restartNeeded(defaults, running));
    SettingsView::storeEndpoint(defaults, api::Config::apiBaseKey, " https://otra.example/api/ ");
    EXPECT_EQ(defaults.value("taldo.apiBase").toString(), "https://otra.example/api/");
    EXPECT_TRUE(SettingsView::restartNeeded(defaults, running));
    // Replaces the valid override above. The text is kept as typed, but the address in use would
    // again be the default, equal to the running one. The empty text below then removes the key.
    SettingsView::storeEndpoint(defaults, api::Config::apiBaseKey, "no es una dirección");
    EXPECT_EQ(defaults.value("taldo.apiBase").toString(), "no es una dirección");
    EXPECT_FALSE(SettingsView::restartNeeded(defaults, running)) << "an invalid address is not used";
    SettingsView::storeEndpoint(defaults, api::Config::apiBaseKey, "");
    EXPECT_FALSE(defaults.contains("taldo.apiBase"));
}

} // namespace
} // namespace taldo::app::test
