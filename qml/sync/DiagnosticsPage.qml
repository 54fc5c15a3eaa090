import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The diagnostics page over its presenter (a DiagnosticsScreen, or the same
// values in a plain object for a snapshot): build, API contract, sync facts,
// the latency of the ride in progress and the log export. As a sheet it
// carries "Cerrar", which emits closeRequested().
VerticalScrollView {
    id: root

    property bool asSheet: false
    property var screen
    property int scheme: Design.scheme
    signal closeRequested()

    // The page's 32-point margin above and below its column is scrolled too.
    contentHeight: page.implicitHeight + 64
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    // As a sheet it lies on the sheet's own surface, inside its rounded frame.
    background: Rectangle { color: root.asSheet ? "transparent" : Design.color("bg-000", root.scheme) }

    component Section: ColumnLayout {
        id: section
        property string title
        default property alias rows: body.data
        Layout.fillWidth: true
        spacing: 8
        TaldoLabel { text: section.title; size: 11; scheme: root.scheme }
        Card {
            scheme: root.scheme
            ColumnLayout {
                id: body
                width: parent.width
                spacing: 10
            }
        }
    }

    component Pair: RowLayout {
        id: pair
        property string label
        property string value
        Layout.fillWidth: true
        Text {
            Accessible.name: text
            text: pair.label
            textFormat: Text.PlainText
            font: Design.text(14, Font.Normal)
            color: Design.color("ink-100", root.scheme)
        }
        Item { Layout.fillWidth: true }
        TextEdit {
            // A text to read and select: read as static text.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: pair.value
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font: Design.mono(13, Font.Normal)
            color: Design.color("ink-000", root.scheme)
        }
    }

    ColumnLayout {
        id: page
        x: 32
        y: 32
        width: root.availableWidth - 64
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            TaldoHeading { text: "Diagnóstico"; size: 26; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "close"
                visible: root.asSheet
                title: "Cerrar"
                scheme: root.scheme
                onClicked: root.closeRequested()
            }
        }

        Section {
            title: "Versión"
            Pair { label: "Versión"; value: root.screen.version }
            Pair { label: "Build"; value: root.screen.build }
            Pair { label: "Commit"; value: root.screen.commit }
            Chip {
                objectName: "simulated"
                visible: root.screen.simulated
                text: "Dispositivos simulados"
                tone: Design.Accent
                size: 11
                scheme: root.scheme
            }
        }

        Section {
            title: "Contrato de la API"
            Pair { label: "Contrato local"; value: root.screen.localContract }
            Pair { objectName: "serverHash"; label: "Contrato del servidor"; value: root.screen.serverHash }
            RowLayout {
                Layout.fillWidth: true
                Chip {
                    objectName: "contractChip"
                    text: root.screen.contractChip.text
                    tone: root.screen.contractChip.tone
                    size: 11
                    scheme: root.scheme
                }
                Item { Layout.fillWidth: true }
                SecondaryButton { title: "Comprobar de nuevo"; scheme: root.scheme; onClicked: root.screen.checkContract() }
            }
        }

        Section {
            title: "Sincronización"
            // A column, not the section's layout: the rows come with the facts.
            Column {
                Layout.fillWidth: true
                width: parent ? parent.width : 0
                spacing: 10
                Repeater {
                    model: root.screen.syncRows
                    Pair {
                        required property var modelData
                        width: parent ? parent.width : 0
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }
        }

        Section {
            title: "Latencia"
            Text {
                Accessible.name: text
                objectName: "noSession"
                visible: !root.screen.latencyShown
                text: "Sin sesión activa"
                textFormat: Text.PlainText
                font: Design.text(14, Font.Normal)
                color: Design.color("ink-200", root.scheme)
            }
            // A grid, not a layout: its cells come and go with the session.
            // Each cell takes its column's width, that of the widest cell in
            // it, the first column's cells aligned left and the others right.
            Grid {
                id: latencyTable
                objectName: "latencyTable"
                visible: root.screen.latencyShown
                columns: 6
                columnSpacing: 16
                rowSpacing: 6
                function columnWidth(column) {
                    let widest = 0
                    for (let i = column; i < latencyCells.count; i += columns) {
                        const cell = latencyCells.itemAt(i)
                        widest = Math.max(widest, cell ? cell.implicitWidth : 0)
                    }
                    return widest
                }
                Repeater {
                    id: latencyCells
                    model: {
                        const cells = ["Tramo", "p50", "p95", "p99", "máx", "n"].map(
                                          (text, i) => ({ text: text, head: true, first: i === 0 }))
                        for (const row of root.screen.latencyRows) {
                            cells.push({ text: row.label, head: false, first: true })
                            for (const figure of row.figures)
                                cells.push({ text: figure, head: false, first: false })
                        }
                        return cells
                    }
                    Text {
                        Accessible.name: text
                        required property var modelData
                        required property int index
                        width: latencyTable.columnWidth(index % latencyTable.columns)
                        horizontalAlignment: modelData.first ? Text.AlignLeft : Text.AlignRight
                        text: modelData.text
                        textFormat: Text.PlainText
                        font: modelData.head ? Design.mono(11, Font.Normal)
                                             : modelData.first ? Design.text(13, Font.Normal) : Design.mono(12, Font.Normal)
                        color: Design.color(modelData.head ? "ink-200" : modelData.first ? "ink-100" : "ink-000",
                                            root.scheme)
                    }
                }
            }
        }

        Section {
            title: "Log"
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                PrimaryButton {
                    objectName: "exportLog"
                    title: root.screen.exportTitle
                    enabled: root.screen.exportEnabled
                    scheme: root.scheme
                    onClicked: root.screen.exportLog()
                }
                Text {
                    Accessible.name: text
                    objectName: "logNote"
                    Layout.fillWidth: true
                    text: root.screen.logNote.text
                    textFormat: Text.PlainText
                    wrapMode: root.screen.logNote.isPath ? Text.NoWrap : Text.Wrap
                    elide: root.screen.logNote.isPath ? Text.ElideMiddle : Text.ElideNone
                    maximumLineCount: 2
                    font: Design.text(12, Font.Normal)
                    color: Design.color(root.screen.logNote.ink, root.scheme)
                }
            }
        }
    }
}
