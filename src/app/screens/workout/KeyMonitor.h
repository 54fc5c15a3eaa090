#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QString>

#include "app/screens/workout/RideWindowBox.h"
#include "app/screens/workout/ShortcutMap.h"

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QWindow;

namespace taldo::app {

// One key press as the monitor sees it.
struct KeyPress {
    int key = 0;
    QString text;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
};

// Where the press happened.
struct KeyScene {
    // The press went to the ride window (known, and the event's own).
    bool inRideWindow = false;
    // One of our sheets or popovers is open over that window, or a popup
    // there has the keyboard.
    bool overlayOpen = false;
    // The focused object takes text (a field with the caret).
    bool focusTakesText = false;
};

// Turns key presses in the ride window into ride actions while the cockpit
// shows: an event filter on the application, installed and removed by the
// ride screen, which swallows exactly the presses it hands to `perform`.
// Main thread.
class KeyMonitor : public QObject {
    Q_OBJECT

public:
    KeyMonitor(std::shared_ptr<RideWindowBox> rideWindow, std::function<void(ShortcutAction)> perform,
               QObject *parent = nullptr);
    ~KeyMonitor() override;

    // Every other press, a press elsewhere, under a sheet, into a text
    // field, repeated by a held key or with Alt held goes on untouched.
    static std::optional<ShortcutAction> decide(const ShortcutMap &map, const KeyScene &scene, const KeyPress &press);
    // The scene of a press that reached `window`.
    static KeyScene sceneOf(const QWindow *window, const RideWindowBox &rideWindow);

    const ShortcutMap &map() const { return m_map; }
    // A changed map takes the monitor off and puts it back with the new keys.
    void setMap(ShortcutMap map);
    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

    // The cockpit's own key handler: the same decision for a press that
    // reached the focused cockpit (nothing while one of our popovers is open
    // over the ride window); true when it was an action.
    bool handle(const KeyPress &press);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::shared_ptr<RideWindowBox> m_rideWindow;
    std::function<void(ShortcutAction)> m_perform;
    ShortcutMap m_map;
    bool m_installed = false;
};

} // namespace taldo::app
