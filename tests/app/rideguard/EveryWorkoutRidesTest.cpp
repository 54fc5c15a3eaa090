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
// each pass of the event loop ordered as the application's is: the events
// that came in, then the deletion of what they let go, then the animations'
// step, then the frame (polish and drawing). The order matters: an item that
// a layout still listed once it had been deleted brought the application
// down as soon as the window moved at the ride's start (the sidebar folding
// away as INICIAR was pressed), and a loop that draws before it deletes never
// shows it.

#include "app/ride/MainWindow.h"
#include "app/rideview/RideScreenFixture.h"

#include "app/models/FakeFileChooser.h"
#include "api/models/ThresholdsOut.h"
#include "app/support/QmlImports.h"
#include "core/structure/LibrarySeeds.h"
#include "core/support/RecordCoding.h"
#include "support/TestPaths.h"

#include <QAnimationDriver>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cctype>
#include <functional>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// Qt Quick's animations (the sidebar folding away as the ride comes up, a
// card fading) played in the runtime's virtual time: each step() moves them
// to the clock's time.
class VirtualAnimations final : public QAnimationDriver {
public:
    explicit VirtualAnimations(const runtime::ManualClock &clock) : clock(clock), since(clock.now()) { install(); }
    ~VirtualAnimations() override { uninstall(); }

    // The time since the driver started (it stops while nothing animates).
    qint64 elapsed() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - since).count();
    }
    void step()
    {
        if (isRunning())
            advance();
    }

protected:
    void start() override
    {
        since = clock.now();
        QAnimationDriver::start();
    }

private:
    const runtime::ManualClock &clock;
    runtime::MonotonicTime since;
};

// Something the athlete does during a ride: in step `step` (counted from 0),
// `at` seconds into it.
struct Act {
    std::int64_t step;
    std::int64_t at;
    std::function<void()> act;
};

class RideGuard : public RideScreenFixture {
protected:
    // The athlete works as a guest: the window opens on the shell.
    RideGuard()
    {
        openFile = chooser.openFile();
        defaults->setValue("taldo.startAsGuest", true);
    }

    // The window and its views go before the models they show.
    ~RideGuard() override
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The application's main window, as main() opens it, with the ride paced by it.
    QQuickWindow &open(AppModel &app)
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = loadMainWindow(app, *session, engine);
        if (window) {
            session->useWindow(window);
            window->resize(1024, 680);
        }
        return *window;
    }

    // One pass of the application's event loop, `step` of virtual time on:
    // what fell due and the events that came in (waiting up to `wait` for
    // the storage and device threads' answers), the objects they let go
    // deleted, the animations moved on, and the window's frame, which
    // polishes what moved and draws.
    void pass(std::chrono::milliseconds step = 0ms, std::chrono::milliseconds wait = 0ms)
    {
        clock->advance(step);
        runtime::runPending();
        if (wait > 0ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(wait.count()));
        else
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        animations.step();
        if (window) {
            QEvent frame(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(window, &frame);
        }
    }
    // A few passes with time standing still.
    void frames(int count = 3)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }

    // Waits until `done` holds, the window drawing meanwhile. What the
    // athlete waits for between two presses (a ride started, saved, a page
    // opened) takes the application a few passes of its event loop and
    // answers of its storage and device threads, not seconds: virtual time
    // stands still unless `step` moves it on each pass, as moving it on each
    // pass would make a start that takes milliseconds look like seconds.
    void waitFor(const std::function<bool()> &done, const char *what, std::chrono::milliseconds step = 10ms)
    {
        const QDeadlineTimer safety(taldo::test::hangGuard);
        while (!done() && !safety.hasExpired())
            pass(step, 20ms);
        ASSERT_TRUE(done()) << what;
    }

    // The first visible item under the window that `match` accepts.
    QQuickItem *findItem(const std::function<bool(QQuickItem *)> &match) const
    {
        return window ? findVisible(window->contentItem(), match) : nullptr;
    }
    // The visible, enabled button of that title (in any letter case).
    QQuickItem *button(const QString &title) const
    {
        return findItem([&](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && item->isEnabled() &&
                   item->property("title").toString().compare(title, Qt::CaseInsensitive) == 0;
        });
    }
    QQuickItem *named(const QString &name) const
    {
        return findItem([&](QQuickItem *item) { return item->objectName() == name; });
    }
    QQuickItem *showing(const QString &text) const
    {
        return findItem([&](QQuickItem *item) {
            return item->inherits("QQuickText") && item->property("text").toString().contains(text, Qt::CaseInsensitive);
        });
    }
    // The cockpit's header names the workout `title`.
    bool headerNames(const std::string &title) const
    {
        return findItem([&](QQuickItem *item) {
                   return item->objectName() == QStringLiteral("title") && item->inherits("QQuickText") &&
                          item->property("text").toString().compare(QString::fromStdString(title),
                                                                    Qt::CaseInsensitive) == 0;
               }) != nullptr;
    }
    // A press of the button of that title, as a click gives it.
    void click(const QString &title)
    {
        QQuickItem *found = button(title);
        ASSERT_TRUE(found) << "no button " << title.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(found, "clicked"));
        frames();
    }
    // A press of the enabled button of that name.
    void clickNamed(const QString &name)
    {
        QQuickItem *found = named(name);
        ASSERT_TRUE(found && found->isEnabled()) << "no enabled button " << name.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(found, "clicked"));
        frames();
    }
    // A choice of the ride screen's mode picker.
    void pick(const QString &option)
    {
        QQuickItem *picker = named(QStringLiteral("picker"));
        ASSERT_TRUE(picker);
        const int index = static_cast<int>(picker->property("options").toStringList().indexOf(option));
        ASSERT_GE(index, 0) << option.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(picker, "picked", Q_ARG(int, index)));
        frames();
    }

    const core::PlayerState &player() const { return session->snapshot()->player; }
    // The ride has run past the program's last step.
    bool past(const core::TrainerProgram &program) const
    {
        return player().status == core::PlayerStatus::done ||
               player().step >= static_cast<std::int64_t>(program.steps.size());
    }
    bool rolling() const
    {
        return session->hasCore() && session->snapshot() && player().status == core::PlayerStatus::running;
    }

    // The ride of `launch` started from the ride screen: its cockpit comes
    // up, INICIAR starts it.
    void startFromRideScreen(AppModel &app, WorkoutLaunch launch)
    {
        app.setPendingLaunch(std::move(launch));
        app.setRoute(Route::workout);
        pressPlay();
    }
    // The cockpit's start button pressed as soon as the ride is there (the
    // sidebar still folding away, as when the athlete presses Space at once):
    // INICIAR for a new ride, REANUDAR for a ride taken up paused where it
    // was left.
    void pressPlay(const QString &title = QStringLiteral("Iniciar"))
    {
        waitFor([&] { return session->hasCore() && session->snapshot() && button(title) != nullptr; },
                "the cockpit offers its start button");
        if (HasFatalFailure())
            return;
        frames();
        click(title);
        waitFor([&] { return rolling(); }, "the ride runs");
    }

    // Rides the running ride through every step change to its end, a tenth
    // of a virtual second at a time (the ride's once-a-second tick takes a
    // longer silence for a stalled clock and pauses), the window drawing
    // between them and a few frames more at each change; `acts` are done on
    // the way. A step without a duration (open, or measured in distance) is
    // skipped after a few seconds, as the athlete ends it.
    void rideToEnd(const std::vector<Act> &acts = {})
    {
        const auto &program = *session->program();
        double planned = 0;
        for (const auto &step : program.steps)
            planned += step.duration_s.value_or(10);
        const auto limit = std::chrono::seconds(static_cast<std::int64_t>(planned) + 600);
        std::vector<bool> done(acts.size(), false);
        std::int64_t step = -1;
        core::PlayerStatus status = core::PlayerStatus::ready;
        for (auto ridden = 0ms; ridden < limit; ridden += 100ms) {
            const auto &now = player();
            if (past(program))
                break;
            if (now.step != step || now.status != status) {
                step = now.step;
                status = now.status;
                frames();
            }
            for (std::size_t i = 0; i < acts.size(); ++i) {
                if (!done[i] && acts[i].step == now.step && now.stepElapsed >= acts[i].at) {
                    done[i] = true;
                    acts[i].act();
                    if (HasFatalFailure())
                        return;
                }
            }
            const auto &current = session->snapshot()->current;
            if (current && !current->duration_s && now.stepElapsed >= 3)
                click(QStringLiteral("Saltar"));
            pass(100ms, 5ms);
        }
        ASSERT_TRUE(past(program)) << "the ride stopped at step " << player().step << " of " << program.steps.size()
                                   << ", status " << static_cast<int>(player().status);
        frames();
    }

    // TERMINAR, then "Terminar y guardar": the results page shows the ride.
    void finishAndSave(AppModel &app, const std::string &title)
    {
        click(QStringLiteral("Terminar"));
        waitFor([&] { return button(QStringLiteral("Terminar y guardar")) != nullptr; }, "the finish question");
        click(QStringLiteral("Terminar y guardar"));
        waitFor([&] { return app.route() == Route::results && !session->hasCore() && app.selectedRideId(); },
                "the ride saved and the results open");
        waitFor([&] { return showing(QString::fromStdString(title)) != nullptr; }, "the results show the ride");
    }

    // The ride of `text`, named `title`, from the ride screen to its results.
    void rides(AppModel &app, const std::string &text, const std::string &title, const std::vector<Act> &acts = {})
    {
        SCOPED_TRACE(title + ": " + text);
        startFromRideScreen(app, launchOf(compiled(text, title)));
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(headerNames(title)) << "the cockpit names the workout ridden";
        rideToEnd(acts);
        if (HasFatalFailure())
            return;
        finishAndSave(app, title);
    }

    VirtualAnimations animations{*clock};
    FakeFileChooser chooser;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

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
    waitFor([&] { return named(QStringLiteral("train")) && named(QStringLiteral("train"))->isEnabled(); },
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
