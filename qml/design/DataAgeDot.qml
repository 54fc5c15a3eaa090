import QtQuick
import Taldo.Design

// A dot that tells how fresh the value beside it is.
Item {
    id: root

    property var ageSeconds       // seconds; undefined or null when there is no value
    property real size: 8
    property int scheme: Design.scheme

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        radius: root.size / 2
        color: Design.dataAgeColor(root.ageSeconds, root.scheme)
    }
}
