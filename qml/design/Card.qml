import QtQuick
import Taldo.Design
import QtQuick.Layouts

// The panel that frames any content. It takes the full width a layout
// offers; the content sits at its leading edge, 16 inside the border.
Rectangle {
    id: root

    property bool raised: false
    property int scheme: Design.scheme
    default property alias content: body.data

    Layout.fillWidth: true
    implicitWidth: body.childrenRect.width + 2 * Design.cardPadding
    implicitHeight: body.childrenRect.height + 2 * Design.cardPadding
    radius: Design.cardRadius
    color: Design.color(raised ? "bg-200" : "bg-100", scheme)
    border.color: Design.color("line-100", scheme)
    border.width: Design.strokeWidth

    Item {
        id: body
        x: Design.cardPadding
        y: Design.cardPadding
        width: root.width - 2 * Design.cardPadding
        height: childrenRect.height
    }
}
