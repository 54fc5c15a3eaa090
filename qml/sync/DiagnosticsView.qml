import QtQuick
import Taldo.App

// The diagnostics screen (a sheet of the settings): its page over a
// presenter of its own, which checks the contract when shown.
DiagnosticsPage {
    screen: diagnostics

    DiagnosticsScreen {
        id: diagnostics
        app: AppModel
    }
    Component.onCompleted: diagnostics.shown()
    Component.onDestruction: diagnostics.hidden()
}
