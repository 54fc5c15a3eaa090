import QtQuick
import QtQuick.Controls
import Taldo.Design
import Taldo.App

// The application's check box: an 18 square with an ink-200 border on
// bg-000, filled with pacifico and its check mark when on, and the label
// in ink-000; focused by the keyboard, the box shows the focus ring.
CheckBox {
    id: control

    property int scheme: Design.scheme

    spacing: 8
    opacity: enabled ? 1 : Design.disabledOpacity

    indicator: Rectangle {
        implicitWidth: 18
        implicitHeight: 18
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: Design.controlRadius
        color: Design.color(control.checked ? "pacifico" : "bg-000", control.scheme)
        border.width: 1
        border.color: Design.color(control.checked ? "pacifico" : "ink-200", control.scheme)

        TaldoIcon {
            anchors.centerIn: parent
            width: 14
            height: 14
            visible: control.checked
            glyph: "checkmark"
            color: Design.color("pacifico-ink", control.scheme)
        }
        // Clear of the box, which is pacifico itself when on.
        FocusRing {
            shown: control.visualFocus
            outset: Design.focusRingOutset
            radius: Design.controlRadius + Design.focusRingOutset
            scheme: control.scheme
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Design.color("ink-000", control.scheme)
        verticalAlignment: Text.AlignVCenter
    }
}
