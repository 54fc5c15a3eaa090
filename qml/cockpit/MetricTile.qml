import QtQuick
import Taldo.Design

// A figure tile: its value (or the sources side by side), an optional band
// at the bottom and a note; a stale value is greyed with a freshness dot.
WorkoutTile {
    id: root

    property var tile          // metricTile
    property Component band

    face: tile.frame
    infoLines: tile.info
    accessory: Component {
        DataAgeDot {
            ageSeconds: root.tile.dotAge
            size: root.tile.dotSize
        }
    }
    Accessible.name: tile.accessibleName
    Accessible.onPressAction: if (tile.info.length > 0) root.infoShownEdited(true)

    Column {
        anchors.fill: parent
        spacing: 6
        MonoValue {
            Accessible.ignored: true
            visible: !root.tile.halves.shown
            width: parent.width
            value: root.tile.figure.value
            unit: root.tile.figure.unit
            size: root.tile.figure.size
            color: root.tile.figure.color
            unitRatio: root.tile.figure.unitRatio
        }
        SplitHalves {
            Accessible.ignored: true
            visible: root.tile.halves.shown
            width: parent.width
            face: root.tile.halves
        }
    }
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 4
        Loader {
            width: parent.width
            active: root.tile.hasBand && root.band !== null
            sourceComponent: root.band
        }
        TileNote {
            Accessible.ignored: true
            width: parent.width
            face: root.tile.note
        }
    }
}
