import QtQuick
import QtQuick.Layouts
import Taldo.Design

// The inline question before a ride ends, framed in the warning colour.
Rectangle {
    id: root

    property var view              // WorkoutViewState
    property int scheme: Design.scheme
    readonly property var bar: view.confirmBar

    implicitHeight: row.implicitHeight + 20
    radius: 3
    color: Design.color("bg-200", scheme)
    border.width: 1
    border.color: Design.color("atacama", scheme)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Text {
            Accessible.name: text
            text: root.bar.question || ""
            textFormat: Text.PlainText
            font: Design.text(root.view.layout.label, Font.DemiBold)
            color: Design.color("ink-000", root.scheme)
        }
        Item { Layout.fillWidth: true }
        // The answers are made once for each place and take each new face
        // as new property values (the ride finishing disables them), inside
        // a row of their own: a button the layout still listed is never
        // destroyed under it.
        Row {
            id: answers
            readonly property var buttons: root.bar.buttons || []
            spacing: row.spacing
            Repeater {
                model: answers.buttons.length
                WorkoutButton {
                    required property int index
                    readonly property var entry: answers.buttons[index] ?? ({})
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    title: entry.title ?? ""
                    tone: entry.tone ?? 0
                    enabled: entry.enabled ?? false
                    size: root.view.layout.control
                    minHeight: tone === 2 ? root.view.layout.dangerHeight : root.view.layout.controlHeight
                    scheme: root.scheme
                    onClicked: root.view.confirmPress(entry.command)
                }
            }
        }
    }
}
