import QtQuick
import Taldo.Design

// Chips given as { text, tone }, side by side, each at its natural size: a
// row, not a layout, so that no layout lists a chip its list has dropped.
Row {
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
