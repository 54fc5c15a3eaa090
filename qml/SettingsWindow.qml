import QtQuick
import QtQuick.Window
import Taldo.Design
import Taldo.App

// The settings in a window of their own, 680 by 720, closed at any time.
Window {
    id: window

    function open() {
        show()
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

    SettingsView {
        anchors.fill: parent
    }
}
