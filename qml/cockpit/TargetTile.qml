import QtQuick
import Taldo.Design

// The "Objetivo" tile: the target and the live difference, the mode line
// and what the trainer reports.
WorkoutTile {
    id: root

    property var tile   // targetTile

    face: tile.frame
    Accessible.name: tile.accessibleName
    accessory: Component {
        Chip {
            Accessible.ignored: true
            text: root.tile.chip
            tone: Design.Warn
            size: root.tile.chipSize
        }
    }

    Column {
        anchors.fill: parent
        spacing: 4
        Row {
            spacing: 10
            width: parent.width
            MonoValue {
                id: figure
                Accessible.ignored: true
                width: Math.min(implicitWidth, parent.width - (delta.visible ? delta.implicitWidth + 10 : 0))
                value: root.tile.figure.value
                unit: root.tile.figure.unit
                size: root.tile.figure.size
            }
            Text {
                Accessible.ignored: true
                id: delta
                visible: root.tile.delta.length > 0
                anchors.bottom: figure.bottom
                anchors.bottomMargin: figure.height * 0.2
                text: root.tile.delta
                font: Design.mono(root.tile.deltaSize, Font.Medium)
                color: root.tile.deltaColor
            }
        }
        TileNote {
            Accessible.ignored: true
            width: parent.width
            face: root.tile.modeLine
        }
    }
    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 6
        Rectangle {
            id: dot
            objectName: "mismatchDot"
            visible: root.tile.mismatchDot
            anchors.verticalCenter: parent.verticalCenter
            width: root.tile.dotSize
            height: width
            radius: width / 2
            color: root.tile.dotColor
            // Read in the tile's name.
            Accessible.ignored: true
        }
        // What the dot leaves: the line fits there, shrinking as every
        // note does, rather than run past the tile's edge.
        TileNote {
            Accessible.ignored: true
            width: parent.width - (dot.visible ? dot.width + parent.spacing : 0)
            face: root.tile.trainerLine
        }
    }
}
