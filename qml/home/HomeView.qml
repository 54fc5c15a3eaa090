import QtQuick
import Taldo.App

// The home screen: its page over a presenter of its own, loaded while shown.
HomePage {
    screen: home

    HomeScreen {
        id: home
        app: AppModel
    }
    Component.onCompleted: home.shown()
    Component.onDestruction: home.hidden()
}
