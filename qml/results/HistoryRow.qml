import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// One finished ride of the history, a button: a press selects it.
Rectangle {
    id: root

    property var row
    property int scheme: Design.scheme
    signal clicked()

    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 28
    radius: 8
    color: Design.color("bg-100", scheme)
    border.color: Design.color("line-100", scheme)
    border.width: 1

    // The whole row is the button.
    CardPress {
        objectName: "ride-" + root.row.id
        name: root.row.spoken
        ringRadius: root.radius
        scheme: root.scheme
        onClicked: root.clicked()
        RowLayout {
            id: line
            anchors.fill: parent
            anchors.margins: 14
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: root.row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Design.text(15, Font.Medium)
                    color: Design.color("ink-000", root.scheme)
                }
                BodyText {
                    text: root.row.start
                    size: 12
                    ink: "ink-200"
                    scheme: root.scheme
                }
            }
            Text {
                text: root.row.time
                textFormat: Text.PlainText
                font: Design.mono(14, Font.Normal)
                color: Design.color("ink-000", root.scheme)
            }
            Text {
                Layout.preferredWidth: 80
                horizontalAlignment: Text.AlignRight
                text: root.row.power
                textFormat: Text.PlainText
                font: Design.mono(14, Font.Normal)
                color: Design.color("ink-100", root.scheme)
            }
            // 140 wide, or as wide as a longer chip: it never covers the power.
            Item {
                Layout.preferredWidth: Math.max(140, stateChip.implicitWidth)
                implicitHeight: stateChip.implicitHeight
                Chip {
                    id: stateChip
                    anchors.right: parent.right
                    text: root.row.chip.text
                    tone: root.row.chip.tone
                    size: 11
                    scheme: root.scheme
                }
            }
        }
    }
}
