import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The sync screen: the network and account, the outbox item by item, the
// items sent in the last day and the last pull of every resource.
ScrollView {
    id: root

    property alias screen: sync
    property int scheme: Design.scheme

    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    background: Rectangle { color: Design.color("bg-000", root.scheme) }

    SyncScreen {
        id: sync
        app: AppModel
    }
    Component.onCompleted: sync.shown()
    Component.onDestruction: sync.hidden()

    ColumnLayout {
        x: 32
        y: 32
        width: Math.min(root.availableWidth, 860) - 64
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TaldoHeading { text: "Sincronización"; size: 32; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            Chip { objectName: "onlineChip"; text: sync.onlineChip.text; tone: sync.onlineChip.tone; size: 11; scheme: root.scheme }
            BusyIndicator {
                objectName: "syncSpinner"
                visible: sync.signedIn && sync.syncing
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            PrimaryButton {
                objectName: "syncNow"
                visible: sync.signedIn
                enabled: sync.syncEnabled
                title: "Sincronizar ahora"
                scheme: root.scheme
                onClicked: sync.syncNow()
            }
        }

        Card {
            objectName: "guestCard"
            visible: !sync.signedIn
            scheme: root.scheme
            RowLayout {
                width: parent.width
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        text: "Sin cuenta: nada se sincroniza"
                        textFormat: Text.PlainText
                        font: Design.text(16, Font.Medium)
                        color: Design.color("ink-000", root.scheme)
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Tus entrenamientos se guardan en este equipo. Inicia sesión para subirlos a TALDO y descargar tu plan."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Design.text(14, Font.Normal)
                        color: Design.color("ink-100", root.scheme)
                    }
                }
                PrimaryButton { objectName: "login"; title: "Iniciar sesión"; scheme: root.scheme; onClicked: sync.showLogin() }
            }
        }

        Banner {
            objectName: "lockBanner"
            Layout.fillWidth: true
            visible: sync.lockBanner !== ""
            text: sync.lockBanner
            tone: Design.Bad
            size: 14
            scheme: root.scheme
        }
        Banner {
            objectName: "messageBanner"
            Layout.fillWidth: true
            visible: sync.hasMessage
            text: sync.messageText
            tone: sync.messageTone
            size: 14
            scheme: root.scheme
            action: ({ title: "Cerrar", run: function () { sync.closeMessage() } })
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
                    visible: sync.resumeShown
                    title: "Reanudar bloqueados"
                    scheme: root.scheme
                    onClicked: sync.resumeBlocked()
                }
            }
            Card {
                objectName: "emptyQueue"
                visible: sync.emptyQueueText !== ""
                scheme: root.scheme
                Text {
                    text: sync.emptyQueueText
                    textFormat: Text.PlainText
                    font: Design.text(14, Font.Normal)
                    color: Design.color("ink-100", root.scheme)
                }
            }
            Repeater {
                objectName: "activeRows"
                model: sync.activeRows
                OutboxRow {
                    required property var modelData
                    row: modelData
                    scheme: root.scheme
                    onRetry: sync.retry(modelData.id)
                    onExportFit: sync.exportFit(modelData.id)
                    onReveal: sync.reveal(modelData.id)
                }
            }
        }

        ColumnLayout {
            objectName: "doneSection"
            Layout.fillWidth: true
            visible: sync.doneRows.length > 0
            spacing: 8
            TaldoLabel { text: "Enviados (24 h)"; size: 11; scheme: root.scheme }
            Repeater {
                model: sync.doneRows
                OutboxRow {
                    required property var modelData
                    row: modelData
                    scheme: root.scheme
                    onRetry: sync.retry(modelData.id)
                    onExportFit: sync.exportFit(modelData.id)
                    onReveal: sync.reveal(modelData.id)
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
                GridLayout {
                    objectName: "pullGrid"
                    width: parent.width
                    columns: SyncScreen.pullColumns(width)
                    columnSpacing: 12
                    rowSpacing: 10
                    Repeater {
                        model: sync.pullCells
                        RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.minimumWidth: 220
                            Layout.preferredWidth: 220
                            spacing: 0
                            Text {
                                text: modelData.label
                                textFormat: Text.PlainText
                                font: Design.text(14, Font.Normal)
                                color: Design.color("ink-100", root.scheme)
                            }
                            Item { Layout.fillWidth: true }
                            Text {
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
        Item { implicitHeight: 12 }
    }
}
