import QtQuick
import Taldo.App

// The sync screen: its page over a presenter of its own, refreshed while shown.
SyncPage {
    screen: sync

    SyncScreen {
        id: sync
        app: AppModel
    }
    Component.onCompleted: sync.shown()
    Component.onDestruction: sync.hidden()
}
