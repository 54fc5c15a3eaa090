import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The sync page over its presenter (a SyncScreen, or the same values in a
// plain object for a snapshot): the network and account, the outbox item by
// item, the items sent in the last day and the last pull of every resource.
VerticalScrollView {
    id: root

    property var screen
    property int scheme: Design.scheme

    // The page's 32-point margin above and below its column is scrolled too.
    contentHeight: page.implicitHeight + 64
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    background: Rectangle { color: Design.color("bg-000", root.scheme) }

    ColumnLayout {
        id: page
        x: 32
        y: 32
        width: Math.min(root.availableWidth, 860) - 64
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TaldoHeading { text: "Sincronización"; size: 32; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            Chip { objectName: "onlineChip"; text: root.screen.onlineChip.text; tone: root.screen.onlineChip.tone; size: 11; scheme: root.scheme }
            Spinner {
                objectName: "syncSpinner"
                visible: root.screen.spinnerShown
                running: visible
                scheme: root.scheme
            }
            PrimaryButton {
                objectName: "syncNow"
                visible: root.screen.syncShown
                enabled: root.screen.syncEnabled
                title: "Sincronizar ahora"
                scheme: root.scheme
                onClicked: root.screen.syncNow()
            }
        }

        Card {
            objectName: "guestCard"
            visible: root.screen.guestShown
            scheme: root.scheme
            RowLayout {
                width: parent.width
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        Accessible.name: text
                        text: "Sin cuenta: nada se sincroniza"
                        textFormat: Text.PlainText
                        font: Design.text(16, Font.Medium)
                        color: Design.color("ink-000", root.scheme)
                    }
                    Text {
                        Accessible.name: text
                        Layout.fillWidth: true
                        text: "Tus entrenamientos se guardan en este equipo. Inicia sesión para subirlos a TALDO y descargar tu plan."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Design.text(14, Font.Normal)
                        color: Design.color("ink-100", root.scheme)
                    }
                }
                PrimaryButton { objectName: "login"; title: "Iniciar sesión"; scheme: root.scheme; onClicked: root.screen.showLogin() }
            }
        }

        Banner {
            objectName: "lockBanner"
            Layout.fillWidth: true
            visible: root.screen.lockShown
            text: root.screen.lockBanner
            tone: Design.Bad
            size: 14
            scheme: root.scheme
        }
        Banner {
            objectName: "messageBanner"
            Layout.fillWidth: true
            visible: root.screen.hasMessage
            text: root.screen.messageText
            tone: root.screen.messageTone
            size: 14
            scheme: root.scheme
            action: ({ title: "Cerrar", run: function () { root.screen.closeMessage() } })
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                TaldoLabel { text: "Pendientes"; size: 11; scheme: root.scheme }
                Item { Layout.fillWidth: true }
                SecondaryButton {
                    objectName: "resumeBlocked"
                    visible: root.screen.resumeShown
                    title: "Reanudar bloqueados"
                    scheme: root.scheme
                    onClicked: root.screen.resumeBlocked()
                }
            }
            Card {
                objectName: "emptyQueue"
                visible: root.screen.emptyQueueShown
                scheme: root.scheme
                Text {
                    Accessible.name: text
                    text: root.screen.emptyQueueText
                    textFormat: Text.PlainText
                    font: Design.text(14, Font.Normal)
                    color: Design.color("ink-100", root.scheme)
                }
            }
            // A column, not the layout, holds what the list makes: its items
            // come and go with the data. It takes the cell's width itself: a
            // layout sizing it from its items, which take its width, gives it none.
            Column {
                Layout.fillWidth: true
                width: parent ? parent.width : 0
                visible: children.length > 1
                spacing: parent ? parent.spacing : 0
                Repeater {
                    objectName: "activeRows"
                    model: root.screen.activeRows
                    OutboxRow {
                        width: parent ? parent.width : 0
                        required property var modelData
                        row: modelData
                        scheme: root.scheme
                        onRetry: root.screen.retry(modelData.id)
                        onExportFit: root.screen.exportFit(modelData.id)
                        onReveal: root.screen.reveal(modelData.id)
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "doneSection"
            Layout.fillWidth: true
            visible: root.screen.doneShown
            spacing: 8
            TaldoLabel { text: "Enviados (24 h)"; size: 11; scheme: root.scheme }
            // A column, not the layout, holds what the list makes: its items
            // come and go with the data. It takes the cell's width itself: a
            // layout sizing it from its items, which take its width, gives it none.
            Column {
                Layout.fillWidth: true
                width: parent ? parent.width : 0
                visible: children.length > 1
                spacing: parent ? parent.spacing : 0
                Repeater {
                    model: root.screen.doneRows
                    OutboxRow {
                        width: parent ? parent.width : 0
                        required property var modelData
                        row: modelData
                        scheme: root.scheme
                        onRetry: root.screen.retry(modelData.id)
                        onExportFit: root.screen.exportFit(modelData.id)
                        onReveal: root.screen.reveal(modelData.id)
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            TaldoLabel { text: "Último pull"; size: 11; scheme: root.scheme }
            Card {
                id: pullCard
                scheme: root.scheme
                // A grid, not a layout, whose cells share its width evenly as
                // a layout's filling columns do: the cells come and go with
                // each pull.
                Grid {
                    id: pullGrid
                    objectName: "pullGrid"
                    width: parent.width
                    columns: root.screen.pullColumns(width)
                    columnSpacing: 12
                    rowSpacing: 10
                    // The columns the cells fill: fewer than asked when the
                    // cells are fewer.
                    readonly property int filled: Math.max(1, Math.min(columns, pullCells.count))
                    readonly property real cellWidth:
                        Math.max(220, (width - (filled - 1) * columnSpacing) / filled)
                    Repeater {
                        id: pullCells
                        model: root.screen.pullCells
                        RowLayout {
                            required property var modelData
                            width: pullGrid.cellWidth
                            spacing: 0
                            Text {
                                Accessible.name: text
                                text: modelData.label
                                textFormat: Text.PlainText
                                font: Design.text(14, Font.Normal)
                                color: Design.color("ink-100", root.scheme)
                            }
                            Item { Layout.fillWidth: true }
                            Text {
                                Accessible.name: text
                                text: modelData.value
                                textFormat: Text.PlainText
                                font: Design.mono(13, Font.Normal)
                                color: Design.color("ink-000", root.scheme)
                            }
                            Item { implicitWidth: 12 }
                        }
                    }
                }
            }
        }
    }
}
