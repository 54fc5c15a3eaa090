import QtQuick
import QtQuick.Templates as T
import Taldo.Design
import Taldo.App

// A text-only action in the accent colour, its title in capitals. A
// disabled link ignores clicks and is drawn at 40 % opacity. A press emits
// clicked(); focused by the keyboard, it shows the focus ring.
T.AbstractButton {
    id: control
    // A screen reader's press: Qt 6.4's button offers the action but does not act on it.
    Accessible.onPressAction: if (enabled) clicked()

    property string title
    property int scheme: Design.scheme

    text: title
    padding: 0
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    opacity: enabled ? 1 : ComponentStyle.disabledOpacity

    contentItem: Text {
        id: label
        text: Design.upper(control.title)
        textFormat: Text.PlainText
        font: ComponentStyle.linkFont()
        color: Design.color("pacifico", control.scheme)
    }
    background: null
    // Return presses the focused button, as Space does, before the main
    // button of the sheet around it can take the key.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    // Around the letters, clear of them.
    FocusRing {
        shown: control.visualFocus
        outset: Design.focusRingOutset
        scheme: control.scheme
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
