import QtQuick
import Taldo.Design

// The cockpit's one-line message in its tone's colour.
Row {
    id: root

    property var face   // noticeLine

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: face.accessibleName

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: root.face.barWidth
        height: root.face.barHeight
        color: root.face.color
    }
    Text {
        Accessible.ignored: true
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, root.width - root.face.barWidth - 8)
        text: root.face.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Design.mono(root.face.size, Font.Medium).family
        font.pixelSize: root.face.size
        font.weight: Font.Medium
        font.letterSpacing: root.face.tracking
        color: root.face.color
    }
}
