import QtQuick
import Taldo.Design

// A calendar's title at the leading edge and its paging links at the
// trailing edge, on one line while they fit side by side; in a narrow pane
// the links go onto a line of their own under the title, still at the
// trailing edge, rather than past the pane's edge.
Item {
    id: root

    property string title
    property string titleName
    property int scheme: Design.scheme
    // The links, in reading order.
    default property alias links: linkRow.data

    readonly property bool stacked: label.implicitWidth + 12 + linkRow.implicitWidth > width
    readonly property real lineHeight: Math.max(label.implicitHeight, linkRow.implicitHeight)

    implicitWidth: label.implicitWidth + 12 + linkRow.implicitWidth
    implicitHeight: stacked ? label.height + 6 + linkRow.implicitHeight : lineHeight

    TaldoLabel {
        id: label
        objectName: root.titleName
        y: root.stacked ? 0 : (root.lineHeight - height) / 2
        width: Math.min(implicitWidth, root.width)
        text: root.title
        size: 11
        scheme: root.scheme
    }
    Row {
        id: linkRow
        x: Math.max(0, root.width - width)
        y: root.stacked ? label.height + 6 : (root.lineHeight - height) / 2
        spacing: 12
    }
}
