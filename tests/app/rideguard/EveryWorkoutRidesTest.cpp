// Every workout rides from its first step to its last through the real main
// window, as the athlete rides it: started from the ride screen, INICIAR
// pressed, every step change ridden through with the window laying itself
// out and drawing its frames, TERMINAR and "Terminar y guardar" pressed, and
// the results page showing the ride. The built-in workouts, a table of step
// shapes each as first, middle and last step, the ride's commands and modes
// used on a ramp, a ride killed on a ramp and resumed, and a file imported
// through the library.
//
// Virtual time throughout, for the ride and for the window's animations, and
// each pass of the event loop ordered as the application's is (see
// RideGuard.h). The window's width moves by a few pixels on every pass, and
// the sidebar is shown or hidden at every step change, so that a width moves
// while the cockpit's lists change with the ride.

#include "app/rideguard/RideGuard.h"

#include "api/models/ThresholdsOut.h"
#include "app/support/QmlImports.h"
#include "core/structure/LibrarySeeds.h"
#include "core/support/RecordCoding.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

#include <cctype>
#include <functional>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// A workout's text with its minutes written as seconds: the same steps,
// ramps, repeats and targets, ridden sixty times sooner.
std::string inSeconds(std::string text)
{
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at))
        text.replace(at, 1, "s");
    return text;
}

// A row of the table: rides in one window, one after the other, each a
// workout's text and the title it rides under.
struct Rides {
    std::string name;
    std::vector<std::pair<std::string, std::string>> rides;
};

void PrintTo(const Rides &rides, std::ostream *out) { *out << rides.name; }

// A step shape, written as a workout's step: it rides as the first, a middle
// and the last step of a workout, in one window (so a later ride of the
// window is ridden too).
struct Shape {
    const char *name;
    std::string step;
};

const Shape shapes[] = {
    {"ramp up in % of FTP", "20s rampa 60-95%"},
    {"ramp down in % of FTP", "20s rampa 95-60%"},
    {"ramp up in watts", "20s rampa 120-260w"},
    {"ramp down in watts", "20s rampa 260-120w"},
    {"warm-up ramp", "20s 50-75% warmup -- Calentamiento"},
    {"cool-down ramp", "20s rampa 70-40% cooldown -- Vuelta a la calma"},
    {"repeat whose first step is a ramp", "2x (10s rampa 60-90% / 5s 50% rest)"},
    {"open step", "open libre -- Libre"},
    {"free step", "10s libre"},
    {"distance step", "0.2km 70%"},
    {"cadence target", "10s 80% @90rpm"},
    {"cadence range", "10s 80% @85-95rpm"},
    {"max effort", "10s all-out -- Sprint"},
    {"very short steps", "1s 60%\n2s 90%\n3s 50%\n5s 110%"},
    {"very short ramp", "4s rampa 50-120%"},
    {"step with notes and a long name",
     "10s 85% -- Bloque de umbral progresivo con cadencia alta en llano y respiración controlada // Mantén el tronco "
     "quieto, relaja los hombros y bebe antes del siguiente bloque."},
};

// Each workout the library brings (its minutes as seconds), each step shape
// in its three places, and a one-step workout.
std::vector<Rides> table()
{
    std::vector<Rides> rows;
    for (const auto &seed : core::LibrarySeeds::seeds())
        rows.push_back({"built-in " + seed.name, {{inSeconds(seed.text), seed.name}}});
    for (const Shape &shape : shapes)
        rows.push_back({shape.name,
                        {{shape.step + "\n5s 55%", std::string(shape.name) + " first"},
                         {"5s 55%\n" + shape.step + "\n5s 60%", std::string(shape.name) + " middle"},
                         {"5s 55%\n" + shape.step, std::string(shape.name) + " last"}}});
    rows.push_back({"one step", {{"20s rampa 60-95%", "Un solo paso"}}});
    return rows;
}

// The row's name as a test name: its letters and digits, words in capitals.
std::string caseName(const ::testing::TestParamInfo<Rides> &info)
{
    std::string name;
    bool upper = true;
    for (const unsigned char c : info.param.name) {
        if (std::isalnum(c) && c < 0x80) {
            name += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return std::to_string(info.index) + "_" + name;
}

class EveryWorkout : public RideGuard, public ::testing::WithParamInterface<Rides> {};

TEST_P(EveryWorkout, RidesToItsResults)
{
    AppModel &app = ready();
    open(app);
    ASSERT_TRUE(window);
    for (const auto &[text, title] : GetParam().rides) {
        rides(app, text, title);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(RideGuard, EveryWorkout, ::testing::ValuesIn(table()), caseName);

// The ride screen's commands on a ramp: the control modes switched in turn,
// pause and resume, a lap, "+1 min" and a skip to the next step.
TEST_F(RideGuard, TheRideScreensCommandsWorkOnARamp)
{
    AppModel &app = ready();
    open(app);
    ASSERT_TRUE(window);
    const std::string ramps = "60s rampa 60-95%\n60s rampa 95-60%\n30s 55%";
    rides(app, ramps, "Modos en rampa",
          {{0, 5, [&] { pick(QStringLiteral("RESISTENCIA")); }},
           {0, 10, [&] { pick(QStringLiteral("PENDIENTE")); }},
           {0, 15, [&] { pick(QStringLiteral("LIBRE")); }},
           {0, 20, [&] { pick(QStringLiteral("ERG")); }}});
    if (HasFatalFailure())
        return;
    rides(app, ramps, "Órdenes en rampa",
          {{0, 5,
            [&] {
                click(QStringLiteral("Pausar"));
                waitFor([&] { return player().status == core::PlayerStatus::paused; }, "the ride pauses");
                click(QStringLiteral("Reanudar"));
                waitFor([&] { return rolling(); }, "the ride runs again");
            }},
           {0, 10, [&] { click(QStringLiteral("Lap")); }},
           {0, 15, [&] { click(QStringLiteral("+1 min")); }},
           {0, 20, [&] { click(QStringLiteral("Saltar")); }},
           {1, 5, [&] { click(QStringLiteral("Saltar")); }}});
}

// A ride left on a ramp as after a crash: at the next start the ride screen
// offers it, REANUDAR takes it up and it rides to its end.
TEST_F(RideGuard, ARideKilledOnARampIsResumedAndRiddenToItsEnd)
{
    AppModel &app = ready();
    open(app);
    ASSERT_TRUE(window);
    startFromRideScreen(app, launchOf(compiled("60s rampa 60-95%\n30s 55%", "Rampa interrumpida")));
    ASSERT_FALSE(HasFatalFailure());
    waitFor([&] { return player().stepElapsed >= 10; }, "ten seconds on the ramp", 100ms);
    ASSERT_FALSE(HasFatalFailure());
    engine.reset();  // the window goes with the process
    window = nullptr;
    session->detach();
    runtime::syncWait(session->windDown());

    open(app);
    ASSERT_TRUE(window);
    app.setRoute(Route::workout);
    waitFor([&] { return button(QStringLiteral("Reanudar")) != nullptr; }, "the unfinished ride offered");
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("Reanudar"));
    // The ride comes back paused where it was left: the cockpit's REANUDAR rides on.
    waitFor([&] { return session->hasCore() && session->snapshot() && player().status == core::PlayerStatus::paused; },
            "the unfinished ride taken up");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(player().stepElapsed, 9);
    pressPlay(QStringLiteral("Reanudar"));
    ASSERT_FALSE(HasFatalFailure());
    rideToEnd();
    ASSERT_FALSE(HasFatalFailure());
    finishAndSave(app, "Rampa interrumpida");
}

// Another app takes the trainer during an ERG ride and refuses to give it
// back: the target tile says the trainer holds nothing of ours, with its
// warning dot, while the ride keeps asking; once control comes back it shows
// the step's target in force again. Pictured at both sizes in both schemes.
TEST_F(RideGuard, AWithdrawnControlIsShownOnTheTargetTile)
{
    AppModel &app = ready();
    open(app);
    ASSERT_TRUE(window);
    ASSERT_TRUE(app.simulated());
    const auto trainer = app.simulated()->trainer;
    startFromRideScreen(app, launchOf(compiled("60s 150w\n30s 120w", "Control retirado")));
    ASSERT_FALSE(HasFatalFailure());
    waitFor([&] { return player().stepElapsed >= 5; }, "five seconds of the ride", 100ms);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(showing(QStringLiteral("Revavez: ERG 150 W")));
    EXPECT_FALSE(named(QStringLiteral("mismatchDot")));

    trainer->withdrawControl();
    const auto withdrawn = [&] {
        return showing(QStringLiteral("Revavez: sin control")) != nullptr &&
               named(QStringLiteral("mismatchDot")) != nullptr;
    };
    waitFor(withdrawn, "the tile says the trainer holds nothing of ours", 100ms);
    ASSERT_FALSE(HasFatalFailure());
    // It stays so while the trainer refuses, the ride asking again meanwhile.
    for (int i = 0; i < 50; ++i)
        pass(100ms, 5ms);
    EXPECT_TRUE(withdrawn());
    EXPECT_FALSE(player().spiral);

    const QString dir = QCoreApplication::applicationDirPath() + "/snapshots";
    QDir().mkpath(dir);
    const struct {
        QSize size;
        design::Theme theme;
        const char *name;
    } looks[] = {{{1024, 680}, design::Theme::obsidiana, "1024x680-dark"},
                 {{1024, 680}, design::Theme::sal, "1024x680-light"},
                 {{1280, 800}, design::Theme::obsidiana, "1280x800-dark"},
                 {{1280, 800}, design::Theme::sal, "1280x800-light"}};
    for (const auto &look : looks) {
        runtime::syncWait(app.setTheme(look.theme));
        window->resize(look.size);
        frames(5);
        EXPECT_TRUE(withdrawn()) << look.name;
        EXPECT_TRUE(window->grabWindow().save(QStringLiteral("%1/ride-control-withdrawn-%2.png").arg(dir, look.name)));
    }
    runtime::syncWait(app.setTheme(design::Theme::obsidiana));
    window->resize(1024, 680);

    trainer->giveBackControl();
    waitFor([&] { return showing(QStringLiteral("Revavez: ERG 150 W")) != nullptr && !named(QStringLiteral("mismatchDot")); },
            "the target in force again", 100ms);
    ASSERT_FALSE(HasFatalFailure());
    rideToEnd();
    ASSERT_FALSE(HasFatalFailure());
    finishAndSave(app, "Control retirado");
}

// A ZWO whose first element is a ramped warm-up, imported through the
// library, saved (GUARDAR), started with ENTRENAR AHORA and INICIAR.
TEST_F(RideGuard, AnImportedWarmUpRampRidesFromTheLibrary)
{
    AppModel &app = ready();
    // The athlete's thresholds, as a sync leaves them: the library's workouts in % of FTP can be ridden.
    QFile thresholds(taldo::test::qFixturePath("plan/thresholds.json"));
    ASSERT_TRUE(thresholds.open(QIODevice::ReadOnly));
    runtime::syncWait(app.cache()->put(
        "thresholds", core::json::decodeText<api::ThresholdsOut>(thresholds.readAll().toStdString())));
    open(app);
    ASSERT_TRUE(window);
    app.setRoute(Route::library);
    waitFor([&] { return button(QStringLiteral("Importar")) != nullptr; }, "the library");
    ASSERT_FALSE(HasFatalFailure());
    chooser.answers.push_back(taldo::test::fixturePath("workouts/calentamiento-rampa.zwo"));
    click(QStringLiteral("Importar"));
    waitFor([&] { return named(QStringLiteral("editorSave")) != nullptr; }, "the imported workout in the editor");
    ASSERT_FALSE(HasFatalFailure());
    clickNamed(QStringLiteral("editorSave"));  // GUARDAR
    // The detail of the workout just saved, not of the one it showed before.
    waitFor(
        [&] {
            QQuickItem *name = named(QStringLiteral("detailName"));
            QQuickItem *train = named(QStringLiteral("train"));
            return name && name->property("text").toString() == QStringLiteral("Calentamiento en rampa") && train &&
                   train->isEnabled();
        },
        "the saved workout's detail");
    ASSERT_FALSE(HasFatalFailure());
    clickNamed(QStringLiteral("train"));  // ENTRENAR AHORA
    pressPlay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(session->snapshot()->current);
    EXPECT_EQ(session->snapshot()->current->kind, "warmup");
    EXPECT_EQ(session->program()->title, "Calentamiento en rampa");
    EXPECT_TRUE(headerNames("Calentamiento en rampa")) << "the cockpit names the imported workout";
    rideToEnd();
    ASSERT_FALSE(HasFatalFailure());
    finishAndSave(app, "Calentamiento en rampa");
}

} // namespace
} // namespace taldo::app::test
