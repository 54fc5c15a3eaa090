import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// How current the shown server data is: "Sin cuenta" or "Sin conexión",
// then when it was fetched.
RowLayout {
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
