import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The manual room temperature: a label and a short field that commits on
// Return, on the loss of focus and when it leaves the screen.
ColumnLayout {
    id: field

    // °C, or undefined.
    property var value
    // A RoomTempCommitter (the devices screen's state, say).
    property QtObject committer
    property int scheme: Design.scheme

    spacing: 4

    RoomTempFieldState {
        id: tempState
        value: field.value
        committer: field.committer
    }
    Component.onDestruction: tempState.leave()

    RowLayout {
        spacing: 8

        Text {
            Accessible.name: text
            text: tempState.texts.label
            font: Design.text(13, Font.Normal)
            color: Design.color("ink-100", field.scheme)
        }
        TaldoField {
            objectName: "roomTemp"
            Layout.preferredWidth: 72
            implicitHeight: 28
            scheme: field.scheme
            placeholderText: "—"
            text: tempState.text
            Accessible.name: tempState.texts.accessible
            onTextEdited: tempState.edit(text)
            onAccepted: tempState.returnPressed()
            onActiveFocusChanged: tempState.focusChanged(activeFocus)
        }
    }
    Text {
        Accessible.name: text
        objectName: "roomTempMessage"
        visible: tempState.invalid
        text: tempState.texts.invalid
        font: Design.text(12, Font.Normal)
        color: Design.color("ink-200", field.scheme)
    }
}
