import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Taldo.Design
import Taldo.App

// A borderless button that shows one of the interface's icons in a 22 by 22
// frame, with its label as tooltip and accessible name. Disabled, it is
// drawn faint and ignores presses; focused by the keyboard, it shows the
// focus ring.
T.AbstractButton {
    Accessible.onPressAction: clicked()
    id: control

    property string glyph
    property string label
    property int scheme: Design.scheme

    implicitWidth: 22
    implicitHeight: 22
    opacity: enabled ? 1 : Design.disabledOpacity
    hoverEnabled: true
    Accessible.name: label
    Accessible.role: Accessible.Button
    ToolTip.visible: hovered && label.length > 0
    ToolTip.text: label
    ToolTip.delay: 600

    contentItem: Item {
        TaldoIcon {
            anchors.centerIn: parent
            width: 16
            height: 16
            glyph: control.glyph
            color: Design.color("ink-100", control.scheme)
        }
    }
    background: Item {}
    // Return presses the focused button, as Space does, before the main
    // button of the sheet around it can take the key.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    FocusRing {
        shown: control.visualFocus
        scheme: control.scheme
    }
}
