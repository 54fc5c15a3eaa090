import QtQuick
import Taldo.Design

// The 3-second power tile, tinted by its zone, over its zone band.
WorkoutTile {
    id: root

    property var tile   // powerTile

    face: tile.frame
    accessory: Component {
        DataAgeDot {
            ageSeconds: root.tile.dotAge
            size: root.tile.dotSize
        }
    }
    Accessible.name: tile.accessibleName

    Column {
        anchors.fill: parent
        spacing: 4
        MonoValue {
            Accessible.ignored: true
            visible: !root.tile.halves.shown
            width: parent.width
            value: root.tile.figure.value
            unit: root.tile.figure.unit
            size: root.tile.figure.size
            color: root.tile.figure.color
        }
        SplitHalves {
            Accessible.ignored: true
            visible: root.tile.halves.shown
            width: parent.width
            face: root.tile.halves
        }
        TileNote {
            Accessible.ignored: true
            width: parent.width
            face: root.tile.figureNote
        }
    }
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(band.visible ? band.implicitHeight : 0, note.visible ? note.implicitHeight : 0)
        ZoneBand {
            Accessible.ignored: true
            id: band
            width: parent.width
            face: root.tile.band
        }
        TileNote {
            Accessible.ignored: true
            id: note
            width: parent.width
            face: root.tile.sourceNote
        }
    }
}
