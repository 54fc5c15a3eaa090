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
            text: root.bar.question || ""
            textFormat: Text.PlainText
            font: Design.text(root.view.layout.label, Font.DemiBold)
            color: Design.color("ink-000", root.scheme)
        }
        Item { Layout.fillWidth: true }
        Repeater {
            model: root.bar.buttons || []
            WorkoutButton {
                required property var modelData
                title: modelData.title
                tone: modelData.tone
                enabled: modelData.enabled
                size: root.view.layout.control
                minHeight: modelData.tone === 2 ? root.view.layout.dangerHeight : root.view.layout.controlHeight
                scheme: root.scheme
                onClicked: root.view.confirmPress(modelData.command)
            }
        }
    }
}
