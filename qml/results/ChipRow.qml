import QtQuick
import QtQuick.Layouts
import Taldo.Design

// Chips given as { text, tone }, side by side.
RowLayout {
    id: root

    property var chips: []
    property int scheme: Design.scheme

    spacing: 8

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
