import QtQuick
import QtQuick.Controls
import Taldo.Design

// The frame of every cockpit tile: a rounded panel with an upper-case title
// row over its content. A tappable tile is one button; the info button sits
// over the title row, outside that button, so it never runs the tap.
Item {
    id: root

    property var face              // workoutTile
    property real labelSize: 11
    property real noteSize: 11
    property Component accessory
    property var infoLines: []
    property bool infoShown: false
    default property alias content: body.data
    signal tapped()
    signal infoShownEdited(bool shown)

    // The open popover closes when its button leaves the title row.
    onFaceChanged: if (infoShown && !face.showsInfo) infoShownEdited(false)

    Accessible.role: face.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.description: face.accessibleHint

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.face.background
        border.width: 1
        border.color: root.face.border
    }
    MouseArea {
        objectName: "tileArea"
        anchors.fill: parent
        enabled: root.face.tappable
        hoverEnabled: root.face.tappable
        onClicked: root.tapped()
        ToolTip.visible: root.face.tappable && containsMouse
        ToolTip.text: root.face.toolTip
    }
    Item {
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        Item {
            id: titleRow
            width: parent.width
            height: Math.max(title.implicitHeight, trailing.height)
            TaldoLabel {
                id: title
                // In the tile's own name.
                Accessible.ignored: true
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, titleRow.width - trailing.width - 6))
                text: root.face.title
                size: root.labelSize
                // A step's name can be of any length (it is also in the
                // notice line above): on one line it leaves the figure its
                // room.
                maximumLineCount: 1
                elide: Text.ElideRight
                clip: true
            }
            Item {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: unit.visible ? unit.implicitWidth : accessoryLoader.item ? accessoryLoader.item.implicitWidth
                       : root.face.showsInfo ? root.labelSize : 0
                height: Math.max(unit.visible ? unit.implicitHeight : 0,
                                 accessoryLoader.item ? accessoryLoader.item.implicitHeight : 0,
                                 root.face.showsInfo ? root.labelSize : 0)
                Text {
                    Accessible.ignored: true
                    id: unit
                    visible: root.face.hasLabelUnit
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.face.labelUnit
                    font: Design.mono(root.noteSize, Font.Normal)
                    color: root.face.labelUnitColor
                }
                Loader {
                    id: accessoryLoader
                    anchors.verticalCenter: parent.verticalCenter
                    active: root.face.hasAccessory
                    sourceComponent: root.accessory
                }
                InfoButton {
                    objectName: "tileInfo"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.face.showsInfo
                    size: root.labelSize
                    lines: root.infoLines
                    shown: root.infoShown && visible
                    onShownEdited: (shown) => root.infoShownEdited(shown)
                }
            }
        }
        Item {
            id: body
            anchors.top: titleRow.bottom
            anchors.topMargin: 6
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }
}
