import QtQuick
import Taldo.App

// The settings screen, in the main window and in the settings window alike:
// its page over a presenter of its own, loaded when shown and for each athlete.
SettingsPage {
    screen: settings

    SettingsScreen {
        id: settings
        app: AppModel
    }
    Component.onCompleted: settings.load()
}
