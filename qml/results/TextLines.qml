import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Paragraphs, one per text, in one ink.
ColumnLayout {
    id: root

    property var lines: []
    property real size: 12
    property string ink: "ink-200"
    property int scheme: Design.scheme

    Layout.fillWidth: true
    spacing: 4
    visible: !!lines && lines.length > 0

    Repeater {
        model: root.lines
        BodyText {
            required property string modelData
            text: modelData
            size: root.size
            ink: root.ink
            scheme: root.scheme
        }
    }
}
