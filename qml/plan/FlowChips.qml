import QtQuick
import Taldo.Design

// The chips of one planned session, one a line, each at its natural size:
// a positioner, so that no layout squeezes a chip and cuts its text.
Column {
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
