import QtQuick
import Taldo.Design

// A row of options, one drawn as chosen; pressing an option picks it, also
// the chosen one. Labels come upper-cased.
Rectangle {
    id: root

    property var options: []
    property int selected: 0
    property real size: 14
    property real minHeight: 28
    property string accessibilityName
    property int scheme: Design.scheme
    signal picked(int index)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    radius: 3
    color: "transparent"
    border.width: 1
    border.color: Design.color("line-200", scheme)
    clip: true
    opacity: enabled ? 1 : Design.disabledOpacity
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibilityName

    Row {
        id: row
        Repeater {
            model: root.options
            Row {
                required property string modelData
                required property int index
                Rectangle {
                    readonly property bool chosen: index === root.selected
                    width: label.implicitWidth + 2 * root.size
                    height: Math.max(root.minHeight, label.implicitHeight)
                    color: chosen ? Design.color("ink-000", root.scheme) : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.checked: chosen
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        font.family: Design.mono(root.size, Font.Medium).family
                        font.pixelSize: root.size
                        font.weight: Font.Medium
                        font.letterSpacing: 0.1 * root.size
                        color: Design.color(parent.chosen ? "pacifico-ink" : "ink-000", root.scheme)
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: root.enabled
                        onClicked: root.picked(index)
                    }
                }
                Rectangle {
                    visible: index < root.options.length - 1
                    width: 1
                    height: root.minHeight
                    color: Design.color("line-200", root.scheme)
                }
            }
        }
    }
}
