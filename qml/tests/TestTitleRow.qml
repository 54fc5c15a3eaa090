import QtQuick
import QtQuick.Layouts
import Taldo.Design

// A test card's title with its chips at the trailing edge, on the title's
// first baseline. Anchored rather than laid out: the title wraps in what the
// chips leave, and a row layout kept the height the title had in an earlier,
// narrower pass, which put the chips on the card's bottom edge.
Item {
    id: root

    property string title
    property var chips: []        // [{ text, tone }]
    property int scheme: Design.scheme

    readonly property real chipGap: 5

    Layout.fillWidth: true
    implicitWidth: name.implicitWidth + chipGap + tags.implicitWidth
    implicitHeight: Math.max(name.implicitHeight, tags.y + tags.implicitHeight)

    FontMetrics {
        id: chipFace
        font: Design.chipFont(11)
    }

    Text {
        Accessible.name: text
        id: name
        anchors.left: parent.left
        anchors.right: tags.left
        anchors.rightMargin: root.chipGap
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Design.display(18, Font.DemiBold)
        color: Design.color("ink-000", root.scheme)
    }
    Row {
        id: tags
        anchors.right: parent.right
        y: Math.max(0, name.baselineOffset - Design.chipVerticalPadding(11) - chipFace.ascent)
        spacing: root.chipGap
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
}
