import QtQuick
import QtQuick.Layouts
import Taldo.Design

// The chips of one planned session, one a line, each at its natural size.
ColumnLayout {
    id: root

    property var chips: []        // [{ text, tone }]
    property int scheme: Design.scheme

    spacing: 3

    Repeater {
        model: root.chips
        Chip {
            required property var modelData
            text: modelData.text
            tone: modelData.tone
            size: 11
            scheme: root.scheme
        }
    }
}
