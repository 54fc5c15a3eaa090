import QtQuick
import QtQuick.Controls
import Taldo.Design

// The application's text field: mono 14 for codes, keys and addresses,
// else text 15; at least 40 high, 12 inside left and right, on bg-000 with
// a line-200 border, and the focus ring when the keyboard brought it there.
TextField {
    id: field

    property bool mono: false
    property int scheme: Design.scheme
    // What the field holds, as the reader names it: its placeholder when no
    // title is given.
    property string title: placeholderText

    Accessible.name: title

    font: mono ? Design.mono(14, Font.Normal) : Design.text(15, Font.Normal)
    color: Design.color("ink-000", scheme)
    placeholderTextColor: Design.color("ink-200", scheme)
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    implicitHeight: Math.max(40, contentHeight)

    background: Rectangle {
        radius: 3
        color: Design.color("bg-000", field.scheme)
        border.color: Design.color("line-200", field.scheme)
        border.width: 1
        FocusRing {
            shown: Design.focusRingShown(field.activeFocus, field.focusReason)
            radius: 3
            scheme: field.scheme
        }
    }
}
