import QtQuick
import Taldo.Design
import Taldo.App

// How current the shown server data is: "Sin cuenta" or "Sin conexión",
// then when it was fetched. A row, not a layout: its chips come and go as
// the data does, and a layout that still listed a chip it had lost read it
// after it was freed when its width moved before its next polish.
Row {
    id: root

    property var fetchedAt              // a date, or null for none
    property int scheme: Design.scheme

    spacing: 6

    FreshnessChipModel {
        id: freshness
        app: AppModel
        fetchedAt: root.fetchedAt === undefined ? null : root.fetchedAt
    }

    Repeater {
        model: freshness.chips
        Chip {
            required property var modelData
            text: modelData.text
            tone: modelData.tone
            size: 11
            scheme: root.scheme
        }
    }
}
