import QtQuick
import QtQuick.Templates as T
import Taldo.Design

// What makes a card or a row a button for the pointer, the keyboard and the
// screen reader alike: laid over its parent, it takes presses over the whole
// rectangle, stands in the Tab order (unless `tabStop` is false), is
// pressed with Space or Return, shows the focus ring when the keyboard
// brings it, and reads as a push button named `name`, what the card shows.
T.AbstractButton {
    id: control

    property string name
    property bool tabStop: true
    property real ringRadius: Design.controlRadius
    property int scheme: Design.scheme

    anchors.fill: parent
    padding: 0
    focusPolicy: tabStop ? Qt.StrongFocus : Qt.NoFocus
    background: null
    contentItem: null
    Accessible.name: name
    // Return presses it, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    FocusRing {
        shown: control.visualFocus
        radius: control.ringRadius
        scheme: control.scheme
    }
}
