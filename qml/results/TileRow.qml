import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Figures given as { label, value, unit, note }, 24 apart, top-aligned, on
// one line when they fit at their natural width. When they do not, they flow
// into as many columns as do fit, rather than squeezing a caption until it
// breaks inside a word.
GridLayout {
    id: root

    property var tiles: []
    property real size: 24
    property int scheme: Design.scheme

    Layout.fillWidth: true
    columnSpacing: 24
    rowSpacing: 16
    columns: fittingColumns(width, figures.count)

    // The most columns whose widest tiles, side by side, fit in `room`.
    function fittingColumns(room, count) {
        for (let columns = count; columns > 1; --columns) {
            let needed = (columns - 1) * root.columnSpacing
            for (let column = 0; column < columns; ++column) {
                let widest = 0
                for (let i = column; i < count; i += columns) {
                    const tile = figures.itemAt(i)
                    widest = Math.max(widest, tile ? tile.implicitWidth : 0)
                }
                needed += widest
            }
            if (needed <= room)
                return columns
        }
        return 1
    }

    Repeater {
        id: figures
        model: root.tiles
        StatTile {
            required property var modelData
            Layout.alignment: Qt.AlignTop
            label: modelData.label
            value: modelData.value
            unit: modelData.unit
            note: modelData.note
            size: root.size
            scheme: root.scheme
        }
    }
}
