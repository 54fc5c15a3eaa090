import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// What the Bluetooth devices send and what is read from it, live, and the
// button that copies the diagnostics report.
ColumnLayout {
    id: panel

    property DevicesViewState view
    property int scheme: Design.scheme
    readonly property alias panelState: diagnostics

    spacing: 8

    DiagnosticsPanelState {
        id: diagnostics
        view: panel.view
    }

    RowLayout {
        spacing: 8
        SecondaryButton {
            objectName: "toggleDiagnostics"
            title: diagnostics.toggleTitle
            scheme: panel.scheme
            onClicked: diagnostics.toggle()
        }
        SecondaryButton {
            objectName: "copyDiagnostics"
            title: diagnostics.copyTitle
            scheme: panel.scheme
            onClicked: diagnostics.copy()
        }
    }
    Rectangle {
        visible: diagnostics.open
        Layout.fillWidth: true
        implicitHeight: trace.implicitHeight + 24
        radius: 6
        color: Design.color("bg-100", panel.scheme)
        border.color: Design.color("line-100", panel.scheme)
        border.width: 1
        TextEdit {
            id: trace
            objectName: "diagnosticsText"
            x: 12
            y: 12
            width: parent.width - 24
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: diagnostics.text
            font: Design.mono(11, Font.Normal)
            color: Design.color("ink-100", panel.scheme)
        }
    }
}
