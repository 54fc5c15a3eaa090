import QtQuick
import Taldo.Design

// The tile of the step being ridden: time left, spent or extra, and the
// next step.
WorkoutTile {
    id: root

    property var tile   // stepTile

    face: tile.frame

    MonoValue {
        width: parent.width
        value: root.tile.figure.value
        unit: root.tile.figure.unit
        size: root.tile.figure.size
    }
    TileNote {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        face: root.tile.note
    }
}
