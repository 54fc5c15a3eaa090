/*
 * Sends real key events to a ride window and checks which actions the KeyMonitor performs. The
 * fixture loads a small QML scene whose WindowAccessor reports the window into a shared box. That
 * report needs a turn of the event loop, so a test calls processEvents() before it expects keys to
 * act. From then on events are sent synchronously, and `performed` can be read straight after a
 * press. Tests that move the focus or open something put it back before showing that keys work
 * again.
 */
#include "app/screens/workout/KeyMonitor.h"
#include "app/screens/workout/WindowAccessor.h"
#include "app/support/Snapshot.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace taldo::app;
using A = ShortcutAction;

namespace {

// A ride window with the cockpit focused, a text field, a popover, a menu
// and a tile's information button, and the monitor over it with the
// default keys.
struct KeyMonitorFixture : ::testing::Test {
    Snapshot ride{QSize(400, 300), taldo::design::ColorScheme::dark};
    // Handed to the monitor while still empty; the window written here later is the one it then
    // acts on.
    std::shared_ptr<RideWindowBox> box = std::make_shared<RideWindowBox>();
    std::vector<A> performed;
    // Declared after `performed`, so it is destroyed first and its callback cannot write into a
    // dead vector.
    KeyMonitor monitor{box, [this](A action) { performed.push_back(action); }};

    void SetUp() override
    {
        ASSERT_TRUE(ride.loadText(R"(
import QtQuick
import QtQuick.Controls
import Taldo.App
Item {
    property alias field: field
    property alias popup: popup
    property alias cockpit: cockpit
    property alias accessor: accessor
    property alias info: info
    property alias menu: menu
    Item { id: cockpit; anchors.fill: parent; focus: true }
    TextField { id: field; y: 100; width: 200 }
    Popup { id: popup; width: 100; height: 50 }
    OverlayCount { active: popup.visible }
    Menu { id: menu; MenuItem { text: "Ajustes…" } }
    WindowAccessor { id: accessor }
    InfoButton { id: info; x: 300; y: 250; lines: ["Media de los últimos 3 s."]; onShownEdited: s => shown = s }
}
)")) << ride.errors().join(u'\n').toStdString();
        // Set after loading, which is early enough because the report comes only when the loop
        // next runs.
        accessor()->onWindow = [this](QWindow *window) { box->window = window; };
        monitor.setMap(ShortcutMap{defaultShortcuts()});
        monitor.install();
        ride.view().show();
        // Keys start on the cockpit; with the focus in the text field they would be typed there
        // instead.
        item("cockpit")->forceActiveFocus();
    }

    QQuickItem *item(const char *name) const { return ride.root()->property(name).value<QQuickItem *>(); }
    WindowAccessor *accessor() const { return qobject_cast<WindowAccessor *>(item("accessor")); }
    QObject *popup() const { return ride.root()->property("popup").value<QObject *>(); }
    QObject *menu() const { return ride.root()->property("menu").value<QObject *>(); }

    // A real key press sent to `window`: true when something swallowed it.
    static bool press(QWindow *window, int key, const QString &text, Qt::KeyboardModifiers modifiers = {},
                      bool autoRepeat = false)
    {
        // The release carries the same key and text, but only the press decides the result.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(window, &event);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(window, &release);
        return event.isAccepted();
    }
    bool press(int key, const QString &text, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
    {
        return press(&ride.view(), key, text, modifiers, autoRepeat);
    }
};

} // namespace

TEST_F(KeyMonitorFixture, ActsOnlyOnceTheWindowIsReported)
{
    // The loop has not run yet, so the box holds no window and this press is lost, not queued: the
    // two later presses give exactly two skips.
    press(Qt::Key_S, "s");
    EXPECT_TRUE(performed.empty()) << "the window is reported one turn of the loop later";
    QCoreApplication::processEvents();
    ASSERT_EQ(box->window, &ride.view());
    press(Qt::Key_S, "s");
    press(Qt::Key_S, "S", Qt::ShiftModifier);
    EXPECT_EQ(performed, (std::vector<A>{A::skip, A::skip}));
}

TEST_F(KeyMonitorFixture, HeldKeysCtrlFieldsPopoversAndOtherWindows)
{
    QCoreApplication::processEvents();
    press(Qt::Key_Up, "");
    // One fresh press and three repeats must give a single intensityUp.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Up, "", {}, true);
    EXPECT_EQ(performed, (std::vector<A>{A::intensityUp})) << "a held key acts once";

    performed.clear();
    // Ctrl+S arrives as a control character and must not pass for a plain S. Only Ctrl+., bound to
    // finish, is left in the list.
    press(Qt::Key_S, "\x13", Qt::ControlModifier);
    press(Qt::Key_Period, "", Qt::ControlModifier);
    EXPECT_EQ(performed, (std::vector<A>{A::finish}));

    performed.clear();
    QMetaObject::invokeMethod(popup(), "open");
    ASSERT_TRUE(popup()->property("visible").toBool());
    press(Qt::Key_S, "s");
    QMetaObject::invokeMethod(popup(), "close");
    ASSERT_FALSE(popup()->property("visible").toBool());

    QQuickView other;
    other.resize(100, 100);
    other.show();
    // The list was cleared before the popover opened, so the empty check below covers both the
    // press under the popover and this one in another window.
    press(&other, Qt::Key_S, "s");
    EXPECT_TRUE(performed.empty());

    item("field")->forceActiveFocus();
    // Shift+S and the space bar are both bound by default, so the text "S " proves they were typed
    // and not taken as skip and pause.
    press(Qt::Key_S, "S", Qt::ShiftModifier);
    press(Qt::Key_Space, " ");
    EXPECT_TRUE(performed.empty());
    EXPECT_EQ(item("field")->property("text").toString(), QStringLiteral("S ")) << "the field took the keys";

    item("cockpit")->forceActiveFocus();
    press(Qt::Key_S, "s");
    EXPECT_EQ(performed, (std::vector<A>{A::skip}));
}

TEST_F(KeyMonitorFixture, KeysWaitWhileATilesInformationIsOpen)
{
    QCoreApplication::processEvents();
    // The fixture's OverlayCount watches only `popup`, so this popover has to hold the keys back
    // without help from the scene.
    QQuickItem *info = item("info");
    info->setProperty("shown", true);
    auto *popover = info->findChild<QObject *>("infoPopup");
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->property("visible").toBool());
    press(Qt::Key_S, "s");
    press(Qt::Key_Period, "", Qt::ControlModifier);
    EXPECT_TRUE(performed.empty());

    // Nor through the cockpit's own handler, which the focus left on the cockpit reaches.
    EXPECT_FALSE(monitor.handle({Qt::Key_S, "s", {}, false}));
    EXPECT_TRUE(performed.empty());

    info->setProperty("shown", false);
    ASSERT_FALSE(popover->property("visible").toBool());
    // Closing the popover is not relied on to return the focus, so the cockpit takes it explicitly
    // before the last press.
    item("cockpit")->forceActiveFocus();
    press(Qt::Key_S, "s");
    EXPECT_EQ(performed, (std::vector<A>{A::skip}));
}

// A popup that takes the keyboard (a menu, a sheet) keeps every key, though
// nothing counts it as open over the ride.
TEST_F(KeyMonitorFixture, KeysStayInAPopupThatHasTheKeyboard)
{
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(menu(), "open");
    ASSERT_TRUE(menu()->property("activeFocus").toBool());
    // The four presses are bound by default to skip, pause, intensity down and finish, so a leak
    // of any one would show in `performed`.
    press(Qt::Key_S, "s");
    press(Qt::Key_Space, " ");
    press(Qt::Key_Down, "");
    press(Qt::Key_Period, "", Qt::ControlModifier);
    EXPECT_TRUE(performed.empty());

    QMetaObject::invokeMethod(menu(), "close");
    ASSERT_FALSE(menu()->property("visible").toBool());
    item("cockpit")->forceActiveFocus();
    press(Qt::Key_S, "s");
    EXPECT_EQ(performed, (std::vector<A>{A::skip}));
}

TEST_F(KeyMonitorFixture, NewKeysReplaceTheOldOnesAndRemovalStopsThem)
{
    QCoreApplication::processEvents();
    ShortcutMap changed{defaultShortcuts()};
    changed.keys["skip"] = "k";
    // The map is swapped while the monitor is installed. Overwriting the entry frees S, so of the
    // two presses below only K skips.
    monitor.setMap(changed);
    EXPECT_TRUE(monitor.isInstalled());
    press(Qt::Key_S, "s");
    press(Qt::Key_K, "k");
    EXPECT_EQ(performed, (std::vector<A>{A::skip}));

    monitor.remove();
    press(Qt::Key_K, "k");
    EXPECT_EQ(performed.size(), 1U);
    // The cockpit's own handler decides the same way.
    EXPECT_TRUE(monitor.handle({Qt::Key_K, "k", {}, false}));
    // handle() still works after remove(), with the same checks: the plain K above adds the second
    // skip, while the held K and Alt+K return false and add nothing.
    EXPECT_FALSE(monitor.handle({Qt::Key_K, "k", {}, true}));
    EXPECT_FALSE(monitor.handle({Qt::Key_K, "k", Qt::AltModifier, false}));
    EXPECT_EQ(performed, (std::vector<A>{A::skip, A::skip}));
}
