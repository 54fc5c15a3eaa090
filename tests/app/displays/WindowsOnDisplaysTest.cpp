// The main window and the settings window on real display servers: under a
// Wayland compositor that imposes the sizes of its states (maximized, full
// screen on an output smaller than the main window's least size), and on X
// screens too small, at their scale, for the windows' designed sizes. The
// cases named Displays start the servers and a client; the client's cases
// (On*) open the windows and look.

#include "app/displays/DisplayStack.h"
#include "app/ride/MainWindow.h"
#include "app/rideview/RideScreenFixture.h"

#include "support/layout/LayoutWalk.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>

namespace taldo::app::test {

using namespace std::chrono_literals;

namespace {

// The client's output in full, when it failed.
void expectClientPassed(const taldo::test::DisplayStack::Ended &ended)
{
    EXPECT_TRUE(ended.finished) << "the client did not end:\n" << ended.output.toStdString();
    EXPECT_EQ(ended.status, 0) << "the client ended with status " << ended.status << ":\n"
                               << ended.output.toStdString();
}

} // namespace

// An output of 1000 x 650: a 1366 x 768 panel at 125 %, a 1920 x 1080 one
// between 175 and 200 %.
TEST(Displays, UnderWaylandTheWindowsTakeTheSizesTheCompositorImposes)
{
    taldo::test::DisplayStack stack;
    ASSERT_TRUE(stack.startWayland({1000, 650}));
    expectClientPassed(stack.runClient(QStringLiteral("OnWayland.*")));
}

struct Screen {
    QSize pixels;
    double scale;
};

class ScaledX : public testing::TestWithParam<Screen> {};

TEST_P(ScaledX, EveryWindowFitsTheScreenAndEveryControlIsReached)
{
    taldo::test::DisplayStack stack;
    ASSERT_TRUE(stack.startX(GetParam().pixels));
    expectClientPassed(stack.runClient(QStringLiteral("OnSmallScreen.*"), GetParam().scale));
}

INSTANTIATE_TEST_SUITE_P(Displays, ScaledX,
                         testing::Values(Screen{{1366, 768}, 1.25}, Screen{{1920, 1080}, 1.5},
                                         Screen{{1920, 1080}, 2}),
                         [](const testing::TestParamInfo<Screen> &info) {
                             return std::to_string(info.param.pixels.width()) + "x" +
                                    std::to_string(info.param.pixels.height()) + "at" +
                                    std::to_string(static_cast<int>(info.param.scale * 100));
                         });

namespace {

// The application's two windows as main() opens them, over the guest's
// partition in simulation mode, on the client's display.
class AppWindows : public taldo::app::test::RideScreenFixture {
protected:
    AppWindows()
    {
        clock->setWall(core::Instant::fromUnixSeconds(1710324000));
        defaults->setValue("taldo.startAsGuest", true);
    }
    ~AppWindows() override
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickWindow &open(AppModel &app)
    {
        window = taldo::app::test::loadMainWindow(app, *session, engine);
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window));
        return *window;
    }

    QQuickWindow *settingsWindow() const
    {
        const auto windows = window->findChildren<QQuickWindow *>();
        const auto found = std::find_if(windows.begin(), windows.end(), [](QQuickWindow *w) {
            return w->title() == QStringLiteral("Ajustes");
        });
        return found == windows.end() ? nullptr : *found;
    }

    // The settings window, opened from the menu as the athlete opens it.
    QQuickWindow &openSettings()
    {
        QQuickWindow *settings = settingsWindow();
        EXPECT_TRUE(settings);
        QMetaObject::invokeMethod(window->findChild<QObject *>(QStringLiteral("openSettings")), "trigger");
        EXPECT_TRUE(QTest::qWaitForWindowExposed(settings));
        settleOn(*settings, [&] { return named(*settings, QStringLiteral("themes")); });
        return *settings;
    }

    static QQuickItem *named(QQuickWindow &in, const QString &name)
    {
        return taldo::app::test::findVisible(in.contentItem(),
                                             [&](QQuickItem *item) { return item->objectName() == name; });
    }

    // A ride of the workout route, running, in the main window.
    void rideInMainWindow(AppModel &app)
    {
        app.setRoute(Route::workout);
        runtime::syncWait(app.startWorkout(
            taldo::app::test::launchOf(taldo::app::test::compiled("2' 230w -- Umbral\n1' 110w -- Suave"))));
        settleOn(*window, [&] { return named(*window, QStringLiteral("cockpitBody")); });
        named(*window, QStringLiteral("cockpitBody"))->forceActiveFocus();
        press(*window, Qt::Key_Space, QStringLiteral(" "));
        // Some seconds into the ride, however late the first ticks come on
        // a busy machine: the first step's announcement over the tiles has
        // come and gone, and the sensors' first values are in.
        until([&] {
            return session->hasCore() && shown().player.status == core::PlayerStatus::running &&
                   shown().player.elapsed >= 8;
        });
        settleOn(*window, [&] { return !named(*window, QStringLiteral("overlayLayer")); });
    }

    // Virtual time goes on until `done` holds, then the window's layout
    // settles: a few frames drawn by the display server with nothing moving.
    void settleOn(QQuickWindow &shown, const std::function<bool()> &done)
    {
        until([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done();
        });
        framesOf(shown, 3);
    }

    // `count` frames of `shown` drawn and presented: the server has taken
    // every commit before them, and answered (a protocol error comes first).
    void framesOf(QQuickWindow &shown, int count)
    {
        int swapped = 0;
        const auto connection = QObject::connect(&shown, &QQuickWindow::frameSwapped, [&] { ++swapped; });
        const QDeadlineTimer safety(taldo::test::hangGuard);
        while (swapped < count && !safety.hasExpired()) {
            shown.update();
            clock->advance(10ms);
            runtime::runPending();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        QObject::disconnect(connection);
        EXPECT_GE(swapped, count) << "no frames of " << shown.title().toStdString();
    }

    // Until the window is in `states` (and `sized`), as the server configured it.
    void untilState(QQuickWindow &shown, Qt::WindowStates states, const std::function<bool()> &sized)
    {
        const QDeadlineTimer safety(taldo::test::hangGuard);
        while (!(shown.windowStates() == states && sized()) && !safety.hasExpired()) {
            runtime::runPending();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        ASSERT_EQ(shown.windowStates(), states);
        ASSERT_TRUE(sized()) << shown.title().toStdString() << " is " << shown.width() << " x " << shown.height();
        framesOf(shown, 3);
    }

    static QString faultsOf(QQuickWindow &shown)
    {
        return taldo::app::test::layoutFaults(shown).join(QStringLiteral("\n  "));
    }

    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

class OnWayland : public AppWindows {};
class OnSmallScreen : public AppWindows {};

} // namespace

// Maximized from its title bar (the decoration toggles the window's state,
// as here): the compositor configures the output's size, which the window
// takes; the page keeps its width in the middle, whole and within reach.
// Restored, the window is its own size again.
TEST_F(OnWayland, TheSettingsWindowMaximizedKeepsItsPage)
{
    AppModel &app = ready();
    open(app);
    QQuickWindow &settings = openSettings();
    const QSize own = settings.size();
    EXPECT_FALSE(settings.flags() & Qt::WindowMaximizeButtonHint) << "it offers no maximize";

    settings.setWindowStates(settings.windowStates() ^ Qt::WindowMaximized);
    untilState(settings, Qt::WindowMaximized, [&] { return settings.width() > own.width(); });
    QQuickItem *page = named(settings, QStringLiteral("settingsView"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width(), own.width()) << "the page keeps its width";
    EXPECT_NEAR(page->mapToScene(QPointF(0, 0)).x(), (settings.width() - own.width()) / 2.0, 1);
    EXPECT_EQ(page->height(), settings.height());
    const QString faults = faultsOf(settings);
    EXPECT_TRUE(faults.isEmpty()) << "maximized:\n  " << faults.toStdString();

    settings.setWindowStates(settings.windowStates() ^ Qt::WindowMaximized);
    untilState(settings, Qt::WindowNoState, [&] { return settings.size() == own; });
}

// Full screen during a ride, on an output smaller than the main window's
// least size: the window is the output's size, the ride screen laid out
// for it with every control whole and within reach.
TEST_F(OnWayland, TheMainWindowInFullScreenOnASmallOutputShowsTheRide)
{
    AppModel &app = ready();
    open(app);
    rideInMainWindow(app);
    const QSize output = window->screen()->geometry().size();
    ASSERT_LT(output.width(), 1024);
    ASSERT_LT(output.height(), 680);

    window->showFullScreen();
    untilState(*window, Qt::WindowFullScreen, [&] { return window->size() == output; });
    settleOn(*window, [&] { return named(*window, QStringLiteral("cockpitBody")); });
    QQuickItem *body = named(*window, QStringLiteral("cockpitBody"));
    ASSERT_TRUE(body);
    EXPECT_LE(body->mapRectToScene(QRectF(0, 0, body->width(), body->height())).bottom(), output.height());
    const QString faults = faultsOf(*window);
    EXPECT_TRUE(faults.isEmpty()) << "full screen:\n  " << faults.toStdString();
    EXPECT_TRUE(session->hasCore() && shown().player.status == core::PlayerStatus::running) << "the ride goes on";
}

// A screen whose room, at its scale, is less than the windows' designed
// sizes: each window fits it, and every control of the ride screen and of
// the settings page lies inside its window or is reached by scrolling.
TEST_F(OnSmallScreen, EachWindowFitsAndItsControlsAreReached)
{
    AppModel &app = ready();
    open(app);
    const QRect room = window->screen()->availableGeometry();
    ASSERT_TRUE(room.width() < 1280 || room.height() < 800) << "a screen of " << room.width() << " x " << room.height();
    rideInMainWindow(app);
    EXPECT_LE(window->width(), room.width());
    EXPECT_LE(window->height(), room.height());
    EXPECT_LE(window->minimumWidth(), room.width());
    EXPECT_LE(window->minimumHeight(), room.height());
    QString faults = faultsOf(*window);
    EXPECT_TRUE(faults.isEmpty()) << "the ride screen:\n  " << faults.toStdString();

    QQuickWindow &settings = openSettings();
    EXPECT_LE(settings.width(), room.width());
    EXPECT_LE(settings.height(), room.height());
    faults = faultsOf(settings);
    EXPECT_TRUE(faults.isEmpty()) << "the settings page:\n  " << faults.toStdString();
    // The end of the page is reached: its last control scrolled into view.
    QQuickItem *diagnostics = named(settings, QStringLiteral("openDiagnostics"));
    ASSERT_TRUE(diagnostics) << "Abrir Diagnóstico";
    QQuickItem *page = diagnostics->parentItem();
    while (page && !page->inherits("QQuickFlickable"))
        page = page->parentItem();
    ASSERT_TRUE(page) << "the page scrolls";
    page->setProperty("contentY", page->property("originY").toReal() + page->property("contentHeight").toReal() -
                                      page->height());
    framesOf(settings, 3);
    const QRectF seen = diagnostics->mapRectToScene(QRectF(0, 0, diagnostics->width(), diagnostics->height()));
    EXPECT_GE(seen.top(), 0);
    EXPECT_LE(seen.bottom(), settings.height()) << "Abrir Diagnóstico scrolled into view";
}

} // namespace taldo::app::test
