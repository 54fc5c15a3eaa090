import QtQuick
import Taldo.Design

// A display heading, upper-cased.
Item {
    id: root

    property string text
    property real size: 32
    property int scheme: Design.scheme

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    // Read as written, not upper-cased.
    Accessible.role: Accessible.Heading
    Accessible.name: text

    Text {
        id: label
        width: root.width
        text: Design.upper(root.text)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Design.headingFont(root.size)
        color: Design.color("ink-000", root.scheme)
    }
}
