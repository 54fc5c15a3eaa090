import QtQuick
import QtQuick.Window
import Taldo.Design
import Taldo.App

// The settings in a window of their own, 680 by 720 as far as the screen
// has room for it (the page scrolls), with no maximize; closed at any time:
// also by Ctrl+W, and by Escape that nothing inside it took (an open sheet
// or list closes first).
Window {
    id: window

    // Through the window's own `visible`, not show(): a window declared in
    // another one applies its declared visibility once that one first shows,
    // and would hide again if opened before then.
    function open() {
        visible = true
        page.built = true
        raise()
        requestActivate()
    }

    width: 680
    height: 720
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint
    title: "Ajustes"
    color: Design.color("bg-000", Design.scheme)
    palette: Design.scheme === Design.Dark ? darkControls : lightControls

    SchemePalette {
        id: lightControls
        scheme: Design.Light
    }
    SchemePalette {
        id: darkControls
        scheme: Design.Dark
    }

    // A size the desktop imposes all the same (maximized, tiled, full
    // screen) leaves the page its width, in the middle, and its height to
    // scroll in.
    ScreenFit {
        id: fit
        window: window
        designed: Qt.size(680, 720)
        fixed: true
    }

    Shortcut {
        sequence: "Ctrl+W"
        onActivated: window.close()
    }

    // A sheet that closes leaves the keyboard on the window's root, where
    // no key is heard: it goes back to the page.
    onActiveFocusItemChanged: if (activeFocusItem === contentItem) page.forceActiveFocus()

    // The page is built when the window first opens, not with the hidden
    // window: rows of its layouts that show or hide before the window has
    // ever been shown (the account's note and button as a sign-in or a
    // ride changes them) were left unarranged at the first opening, the
    // note drawn over the button at the row's left edge.
    FocusScope {
        id: page
        property bool built: false
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, fit.fitted.width)
        height: parent.height
        focus: true
        Keys.onEscapePressed: window.close()

        Loader {
            anchors.fill: parent
            active: page.built
            focus: true
            sourceComponent: SettingsView {
                objectName: "settingsView"
            }
        }
    }

    // A control reached by the keyboard is scrolled into view, here and in
    // the diagnostics sheet.
    FocusInView {}
}
