import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// One outbox item: what it does, its state, attempts, timing, last error
// and its buttons. `row` is a map of SyncScreen.activeRows.
Card {
    id: root

    property var row
    signal retry()
    signal exportFit()
    signal reveal()

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                Accessible.name: text
                text: root.row.title
                textFormat: Text.PlainText
                font: Design.text(15, Font.Medium)
                color: Design.color("ink-000", root.scheme)
            }
            Chip { objectName: "stateChip"; text: root.row.chip.text; tone: root.row.chip.tone; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            Text {
                Accessible.name: text
                objectName: "attempts"
                text: root.row.attempts
                textFormat: Text.PlainText
                font: Design.mono(12, Font.Normal)
                color: Design.color("ink-200", root.scheme)
            }
        }
        Text {
            Accessible.name: text
            objectName: "timing"
            text: root.row.timing
            textFormat: Text.PlainText
            font: Design.mono(12, Font.Normal)
            color: Design.color("ink-100", root.scheme)
        }
        TextEdit {
            // A text to read and select: read as static text.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: "error"
            visible: root.row.error !== undefined && root.row.error !== null
            Layout.fillWidth: true
            text: visible ? root.row.error : ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Design.mono(12, Font.Normal)
            color: Design.color("villarrica", root.scheme)
        }
        RowLayout {
            objectName: "buttons"
            visible: root.row.buttonLine
            spacing: 8
            SecondaryButton {
                objectName: "retry"
                visible: root.row.retryShown
                enabled: root.row.retryEnabled
                title: "Reintentar"
                // Each row's buttons say which item they act on.
                Accessible.name: title + ": " + root.row.spoken
                scheme: root.scheme
                onClicked: root.retry()
            }
            SecondaryButton {
                objectName: "exportFit"
                visible: root.row.fitShown
                title: "Exportar FIT"
                Accessible.name: title + ": " + root.row.spoken
                scheme: root.scheme
                onClicked: root.exportFit()
            }
            SecondaryButton {
                objectName: "reveal"
                visible: root.row.fitShown
                title: "Abrir en el gestor de archivos"
                Accessible.name: title + ": " + root.row.spoken
                scheme: root.scheme
                onClicked: root.reveal()
            }
            Spinner {
                objectName: "progress"
                visible: root.row.progress
                running: visible
                scheme: root.scheme
            }
        }
    }
}
