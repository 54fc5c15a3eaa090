import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Figures given as { label, value, unit, note }, 24 apart, top-aligned, on
// one line when they fit at their natural width. When they do not, they flow
// into as many columns as do fit, rather than squeezing a caption until it
// breaks inside a word. The columns share the width as a layout's filling
// columns do, each asking for the width of its widest tile; a grid
// rather than a layout, because the tiles come and go with the data and a
// layout that still listed a tile its list had dropped read it after it was
// freed when its width moved before its next polish.
Grid {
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
            if (neededWidth(columns, count) <= room)
                return columns
        }
        return 1
    }
    // The widest tile of `column` when the tiles lie in `columns`.
    function widestIn(column, columns, count) {
        let widest = 0
        for (let i = column; i < count; i += columns) {
            const tile = figures.itemAt(i)
            widest = Math.max(widest, tile ? tile.implicitWidth : 0)
        }
        return widest
    }
    // The width the tiles need side by side in `columns`.
    function neededWidth(columns, count) {
        let needed = (columns - 1) * root.columnSpacing
        for (let column = 0; column < columns; ++column)
            needed += widestIn(column, columns, count)
        return needed
    }
    // The columns' widths.
    readonly property var columnWidths: {
        const columns = Math.max(1, Math.min(root.columns, figures.count))
        const asked = []
        for (let column = 0; column < columns; ++column)
            asked.push(widestIn(column, columns, figures.count))
        return fill.shares(asked, root.width, root.columnSpacing)
    }
    // The width of the tile at `index`: its column's.
    function tileWidth(index) {
        return columnWidths[index % Math.max(1, Math.min(root.columns, figures.count))] ?? 0
    }

    FillShares { id: fill }

    Repeater {
        id: figures
        model: root.tiles
        onItemAdded: (index, item) => item.width = Qt.binding(() => root.tileWidth(index))
        StatTile {
            required property var modelData
            label: modelData.label
            value: modelData.value
            unit: modelData.unit
            note: modelData.note
            size: root.size
            scheme: root.scheme
        }
    }
}
