import QtQuick
import Taldo.Design

// A small upper-case label in the mono face.
Item {
    id: root

    property string text
    property real size: 11
    property int scheme: Design.scheme
    // Wraps between words by default; a label kept to some lines elides.
    property alias maximumLineCount: label.maximumLineCount
    property alias elide: label.elide

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    // Read as written, not upper-cased.
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        width: root.width
        text: Design.upper(root.text)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Design.labelFont(root.size)
        color: Design.color("ink-200", root.scheme)
    }
}
