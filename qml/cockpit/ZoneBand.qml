import QtQuick
import Taldo.Design

// The zone strip under a tile figure: the bar, the zone's name and the
// trailing text, 8 points apart.
Item {
    id: root

    property var face   // zoneBand

    visible: face && face.shown
    implicitHeight: face.height

    Text {
        Accessible.ignored: true
        id: label
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: trailing.left
        anchors.rightMargin: trailing.text.length > 0 ? 8 : 0
        visible: text.length > 0
        text: root.face.label
        font: Design.mono(root.face.size, Font.Normal)
        color: root.face.labelColor
    }
    Text {
        Accessible.ignored: true
        id: trailing
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        width: Math.min(implicitWidth, Math.max(0, root.width - root.face.barMinimumWidth - 8
                                                    - (label.visible ? label.implicitWidth + 8 : 0)))
        text: root.face.trailing
        elide: Text.ElideRight
        maximumLineCount: 1
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: root.face.size * 0.6
        font: Design.mono(root.face.size, Font.Normal)
        color: root.face.trailingColor
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        width: Math.max(root.face.barMinimumWidth,
                        (label.visible ? label.x : trailing.x) - (label.visible || trailing.text.length > 0 ? 8 : 0))
        height: root.face.barHeight
        radius: 2
        color: root.face.barColor
    }
}
