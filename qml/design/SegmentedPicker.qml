import QtQuick
import QtQuick.Templates as T
import Taldo.Design

// A choice of one option among a few, shown side by side in a well: the
// chosen segment stands out in the accent, the others lie flat. Pressing a
// segment emits picked(index), also for the chosen one; what is chosen
// follows `currentIndex` only (-1: none). Given more width than they need,
// the segments share it evenly. The segment the keyboard focuses shows the
// focus ring.
Rectangle {
    id: root

    property var options: []          // texts
    property int currentIndex: -1
    property var segmentNames: []     // object names of the segments, by index
    property string accessibleName
    property int scheme: Design.scheme
    readonly property real segmentWidth: {
        let widest = 0
        for (let i = 0; i < segments.count; ++i) {
            const segment = segments.itemAt(i)
            if (segment)
                widest = Math.max(widest, segment.implicitWidth)
        }
        return widest
    }
    signal picked(int index)

    implicitWidth: segments.count * segmentWidth + Math.max(0, segments.count - 1) * Design.segmentInset
        + 2 * Design.segmentInset
    implicitHeight: Design.segmentHeight
    radius: Design.controlRadius
    color: Design.segmentWell(scheme)
    border.width: Design.strokeWidth
    border.color: Design.segmentWellBorder(scheme)
    opacity: enabled ? 1 : Design.disabledOpacity
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    // A row rather than a layout, each segment given its share of it: a
    // layout that still listed a segment its options had dropped read it
    // after it was freed when its width moved before its next polish.
    Row {
        id: well
        anchors.fill: parent
        anchors.margins: Design.segmentInset
        spacing: Design.segmentInset
        Repeater {
            id: segments
            model: root.options
            T.AbstractButton {
                Accessible.onPressAction: clicked()
                id: segment
                required property var modelData
                required property int index
                readonly property bool chosen: index === root.currentIndex
                objectName: root.segmentNames[index] || ""
                width: segments.count > 0 ? (well.width - (segments.count - 1) * well.spacing) / segments.count : 0
                height: well.height
                text: String(modelData)
                checked: chosen
                leftPadding: Design.segmentPadding
                rightPadding: Design.segmentPadding
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                Accessible.role: Accessible.RadioButton
                Accessible.name: text
                Accessible.checked: chosen
                onClicked: root.picked(index)

                contentItem: Text {
                    text: segment.text
                    textFormat: Text.PlainText
                    font: Design.segmentFont()
                    color: Design.segmentText(segment.chosen, root.scheme)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    objectName: "segmentFill"
                    radius: Math.max(0, Design.controlRadius - 1)
                    color: Design.segmentFill(segment.chosen, root.scheme)
                    border.width: Design.strokeWidth
                    border.color: Design.segmentBorder(segment.chosen, root.scheme)
                }
                FocusRing {
                    shown: segment.visualFocus
                    radius: Math.max(0, Design.controlRadius - 1)
                    scheme: root.scheme
                }
            }
        }
    }
}
