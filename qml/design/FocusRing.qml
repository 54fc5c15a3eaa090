import QtQuick
import Taldo.Design

// The outline of a control that has the keyboard's focus, laid over its
// parent's edge (or Design.focusRingOutset outside a check box's box, a
// switch's track or a link's letters): it takes no room and moves nothing.
// The control binds `shown` to its visualFocus, a text field to
// Design.focusRingShown(activeFocus, focusReason).
Rectangle {
    property bool shown: false
    property real outset: 0
    property int scheme: Design.scheme

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -outset
    z: 10
    visible: shown
    radius: Design.controlRadius
    color: "transparent"
    border.width: Design.focusRingWidth
    border.color: Design.focusRingColor(scheme)
}
