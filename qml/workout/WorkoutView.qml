import QtQuick
import QtQuick.Controls
import Taldo.Design
import Taldo.App

// The ride route: the set-up screen while no ride is attached, a spinner
// until the attached ride shows its first frame, then its cockpit.
Item {
    id: root

    property alias view: state_
    property int scheme: Design.scheme

    FullScreenTracker { id: tracker }
    WorkoutViewState {
        id: state_
        app: AppModel
        session: SessionModel
        isFullScreen: tracker.isFullScreen
    }

    Loader {
        objectName: "content"
        anchors.fill: parent
        sourceComponent: state_.content === 2 ? cockpitPage : state_.content === 1 ? startingPage : setupPage
    }
    Component { id: setupPage; WorkoutSetupView { scheme: root.scheme } }
    Component {
        id: startingPage
        Item { BusyIndicator { anchors.centerIn: parent; running: true } }
    }
    Component { id: cockpitPage; RideCockpit { view: state_; scheme: root.scheme } }
}
