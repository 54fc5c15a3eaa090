import QtQuick
import QtQuick.Window
import Taldo.Design
import Taldo.App

// The settings in a window of their own, 680 by 720, closed at any time:
// also by Ctrl+W, and by Escape that nothing inside it took (an open sheet
// or list closes first).
Window {
    id: window

    // Through the window's own `visible`, not show(): a window declared in
    // another one applies its declared visibility once that one first shows,
    // and would hide again if opened before then.
    function open() {
        visible = true
        raise()
        requestActivate()
    }

    width: 680
    height: 720
    minimumWidth: 680
    maximumWidth: 680
    minimumHeight: 720
    maximumHeight: 720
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

    Shortcut {
        sequence: "Ctrl+W"
        onActivated: window.close()
    }

    // A sheet that closes leaves the keyboard on the window's root, where
    // no key is heard: it goes back to the page.
    onActiveFocusItemChanged: if (activeFocusItem === contentItem) page.forceActiveFocus()

    FocusScope {
        id: page
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: window.close()

        SettingsView {
            objectName: "settingsView"
            anchors.fill: parent
        }
    }

    // A control reached by the keyboard is scrolled into view, here and in
    // the diagnostics sheet.
    FocusInView {}
}
