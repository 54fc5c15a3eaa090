import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Taldo.Design
import Taldo.App

// The main window: the root view, the menu and the quit guard. A quit or a
// close asked for while a ride is attached is refused by the app model.
ApplicationWindow {
    id: window

    width: 1280
    height: 800
    visible: true
    title: "TALDO Zidezed"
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

    Binding {
        target: Design
        property: "scheme"
        value: Appearance.resolve(AppModel.theme, Appearance.systemScheme)
    }

    menuBar: MenuBar {
        Menu {
            title: "TALDO Zidezed"
            Action {
                objectName: "openSettings"
                text: "Ajustes…"
                shortcut: "Ctrl+,"
                onTriggered: settingsWindow.open()
            }
            MenuSeparator {}
            Action {
                objectName: "quit"
                text: "Salir de TALDO Zidezed"
                shortcut: "Ctrl+Q"
                onTriggered: if (AppModel.allowQuit()) Qt.quit()
            }
        }
    }

    onClosing: function (close) {
        close.accepted = AppModel.allowQuit()
        if (close.accepted)
            Qt.quit()
    }

    // At least 1024 by 680, as far as the screen has room for it; below
    // that the screens scroll.
    ScreenFit {
        window: window
        designed: Qt.size(1024, 680)
    }

    RootView {
        anchors.fill: parent
        fullScreen: window.visibility === Window.FullScreen
    }

    // A control reached by the keyboard is scrolled into view, in the
    // pages, the lists and the sheets alike.
    FocusInView {}

    SettingsWindow {
        id: settingsWindow
    }

    FilePanel {
        mainWindow: window
    }
}
