import QtQuick
import Taldo.Design

// A small status tag coloured by its tone.
Rectangle {
    id: root

    property string text
    property int tone: Design.Neutral
    property real size: 11
    property int scheme: Design.scheme

    // Whole pixels: a layout rounds a fractional width down, which would
    // cut the last letter of a chip that has the room it asks for.
    implicitWidth: Math.ceil(label.implicitWidth + 2 * Design.chipHorizontalPadding(size))
    implicitHeight: label.implicitHeight + 2 * Design.chipVerticalPadding(size)
    radius: Design.controlRadius
    color: Design.chipFill(tone, scheme)
    // Read as written, not upper-cased.
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        objectName: "chipText"
        // The chip speaks for its text.
        Accessible.ignored: true
        x: Design.chipHorizontalPadding(root.size)
        y: Design.chipVerticalPadding(root.size)
        // A chip given less than its width cuts its text instead of spilling over.
        width: Math.max(0, root.width - 2 * Design.chipHorizontalPadding(root.size))
        elide: Text.ElideRight
        text: Design.upper(root.text)
        textFormat: Text.PlainText
        font: Design.chipFont(root.size)
        color: Design.chipForeground(root.tone, root.scheme)
    }
}
