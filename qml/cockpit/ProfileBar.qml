import QtQuick
import Taldo.Design
import Taldo.App

// The whole workout as blocks, or a framed text for a ride without steps.
Item {
    id: root

    property var profile      // ProfileInput from the cockpit
    property bool hasSteps: true
    property real noteSize: 11

    implicitHeight: hasSteps ? 40 : 48

    ProfileBarItem {
        id: bar
        objectName: "profileBar"
        anchors.fill: parent
        visible: root.hasSteps
        profile: root.profile
        scheme: Design.scheme
        Accessible.role: Accessible.Graphic
        Accessible.name: accessibleName
    }
    Rectangle {
        visible: !root.hasSteps
        anchors.fill: parent
        radius: 3
        color: "transparent"
        border.width: 1
        border.color: Design.color("line-100", Design.scheme)
        Text {
            Accessible.name: text
            anchors.centerIn: parent
            text: "Sesión libre: sin bloques"
            font: Design.mono(root.noteSize, Font.Normal)
            color: Design.color("ink-200", Design.scheme)
        }
    }
}
