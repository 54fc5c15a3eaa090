import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Paragraphs, one per text, in one ink, in a column rather than a layout:
// the texts come and go with the data.
Column {
    id: root

    property var lines: []
    property real size: 12
    property string ink: "ink-200"
    property int scheme: Design.scheme

    Layout.fillWidth: true
    width: parent ? parent.width : 0
    spacing: 4
    visible: !!lines && lines.length > 0

    Repeater {
        model: root.lines
        BodyText {
            required property string modelData
            width: parent ? parent.width : 0
            text: modelData
            size: root.size
            ink: root.ink
            scheme: root.scheme
        }
    }
}
