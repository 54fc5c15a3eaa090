import QtQuick
import Taldo.Design

// A row of options, one drawn as chosen; pressing an option picks it, also
// the chosen one. Labels come upper-cased, drawn at `fit` of their size in
// a row too narrow for them (the paddings keep theirs).
Rectangle {
    id: root

    property var options: []
    property int selected: 0
    property real size: 14
    property real minHeight: 28
    property string accessibilityName
    property int scheme: Design.scheme
    property real fit: 1
    // The labels' width at their full size, and the picker's with them.
    readonly property real naturalLabelWidth: {
        let width = 0
        for (let i = 0; i < options.length; ++i) {
            const segment = segments.itemAt(i)
            width += segment ? segment.naturalLabelWidth : 0
        }
        return width
    }
    readonly property real naturalWidth: naturalLabelWidth + options.length * 2 * size + Math.max(0, options.length - 1)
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
            id: segments
            model: root.options
            Row {
                required property string modelData
                required property int index
                readonly property real naturalLabelWidth: fullLabel.advanceWidth
                TextMetrics {
                    id: fullLabel
                    text: modelData
                    font.family: Design.mono(root.size, Font.Medium).family
                    font.pixelSize: root.size
                    font.weight: Font.Medium
                    font.letterSpacing: 0.1 * root.size
                }
                Rectangle {
                    readonly property bool chosen: index === root.selected
                    width: label.implicitWidth + 2 * root.size
                    height: Math.max(root.minHeight, label.implicitHeight)
                    color: chosen ? Design.color("ink-000", root.scheme) : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.checked: chosen
                    Accessible.onPressAction: if (root.enabled) root.picked(index)
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        font.family: Design.mono(root.fit * root.size, Font.Medium).family
                        font.pixelSize: root.fit * root.size
                        font.weight: Font.Medium
                        font.letterSpacing: 0.1 * root.fit * root.size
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
