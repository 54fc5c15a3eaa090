import QtQuick
import Taldo.Design
import QtQuick.Templates as T

// The secondary action, outlined. The whole outlined rectangle takes the
// press, its empty inside included; a press emits clicked(). Focused by the
// keyboard, it shows the focus ring.
T.AbstractButton {
    id: control
    // A screen reader's press: Qt 6.4's button offers the action but does not act on it.
    Accessible.onPressAction: if (enabled) clicked()

    property string title
    property int scheme: Design.scheme

    text: title
    leftPadding: Design.buttonPadding
    rightPadding: Design.buttonPadding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(Design.buttonMinHeight, implicitContentHeight)
    opacity: enabled ? 1 : Design.disabledOpacity

    contentItem: Text {
        text: Design.upper(control.title)
        textFormat: Text.PlainText
        font: Design.buttonFont()
        color: Design.color("ink-000", control.scheme)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: Design.controlRadius
        color: "transparent"
        border.color: Design.color("line-200", control.scheme)
        border.width: Design.strokeWidth
    }
    // Return presses the focused button, as Space does, before the main
    // button of the sheet around it can take the key.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    FocusRing {
        shown: control.visualFocus
        scheme: control.scheme
    }
}
