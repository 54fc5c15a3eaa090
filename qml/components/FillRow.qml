import QtQuick

// A row of items made from a list, sharing its width as items that fill a
// layout's row share it (see FillShares). A row rather than a layout:
// the items come and go with the list, and a layout that still listed an
// item its list had dropped read it after it was freed when its width moved
// before its next polish.
Row {
    id: root

    property alias model: items.model
    property alias delegate: items.delegate
    readonly property alias count: items.count
    // The width of each item, by index (0 for a hidden one).
    readonly property var widths: {
        const asked = []
        for (let i = 0; i < items.count; ++i) {
            const item = items.itemAt(i)
            asked.push(item && item.visible ? item.implicitWidth : -1)
        }
        return fill.shares(asked, width, spacing)
    }

    FillShares { id: fill }

    Repeater {
        id: items
        onItemAdded: (index, item) => item.width = Qt.binding(() => root.widths[index] ?? 0)
    }
}
