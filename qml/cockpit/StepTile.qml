import QtQuick
import Taldo.Design

// The tile of the step being ridden: time left, spent or extra, and the
// next step.
WorkoutTile {
    id: root

    property var tile   // stepTile

    face: tile.frame
    Accessible.name: tile.accessibleName

    // The figure's line at its own size; the next step may take a second
    // line, and the figure then gives way above it rather than lie under it.
    FontMetrics {
        id: figureLine
        font: Design.figureFont(root.tile.figure.size)
    }
    MonoValue {
        Accessible.ignored: true
        width: parent.width
        value: root.tile.figure.value
        unit: root.tile.figure.unit
        size: Math.max(1, Math.min(root.tile.figure.size, Math.floor(root.tile.figure.size
                       * (parent.height - (note.visible ? note.height : 0)) / figureLine.height)))
    }
    TileNote {
        id: note
        Accessible.ignored: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        face: root.tile.note
    }
}
