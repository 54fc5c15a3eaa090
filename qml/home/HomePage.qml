import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The home screen's page over its presenter (a HomeScreen, or the same
// values in a plain object for a snapshot): the header, the today card and
// the week, sync, devices and metabolic cards.
VerticalScrollView {
    id: root

    property var screen
    property int scheme: Design.scheme

    // The page's 32-point margin above and below its column is scrolled too.
    contentHeight: page.implicitHeight + 64
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    // A row, not a layout: the chips come and go with the data.
    component ChipRow: Row {
        id: chipRow
        property var chips: []
        spacing: 8
        Repeater {
            model: chipRow.chips
            Chip {
                required property var modelData
                text: modelData.text
                tone: modelData.tone
                size: 11
                scheme: root.scheme
            }
        }
    }

    component Row2: RowLayout {
        id: row2
        property string label
        property string value
        Layout.fillWidth: true
        // Read as one line: "Pendientes: 2".
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + value
        BodyText { Accessible.ignored: true; text: row2.label; size: 13; ink: "ink-100"; scheme: root.scheme }
        Item { Layout.fillWidth: true }
        Text {
            Accessible.ignored: true
            text: row2.value
            textFormat: Text.PlainText
            font: Design.mono(13, Font.Normal)
            color: Design.color("ink-000", root.scheme)
        }
    }

    ColumnLayout {
        id: page
        x: 32
        y: 32
        width: root.availableWidth - 64
        spacing: 24

        // ---- header ----
        ColumnLayout {
            spacing: 8
            TaldoHeading { objectName: "greeting"; text: root.screen.greeting; size: 32; scheme: root.scheme }
            RowLayout {
                spacing: 8
                // The chip follows the date instead of the row's far end.
                BodyText {
                    objectName: "dateLine"
                    Layout.fillWidth: false
                    text: root.screen.dateLine
                    size: 14
                    ink: "ink-100"
                    scheme: root.scheme
                }
                Chip {
                    objectName: "headerChip"
                    visible: !!root.screen.headerChip
                    text: root.screen.headerChip ? root.screen.headerChip.text : ""
                    tone: root.screen.headerChip ? root.screen.headerChip.tone : Design.Neutral
                    size: 11
                    scheme: root.scheme
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            // ---- today card ----
            // The cards take the width the row leaves them, never the width
            // of their own content: a card's content is as wide as the card,
            // and a width measured from it would lay the page out again and
            // again.
            Card {
                objectName: "todayCard"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 0
                scheme: root.scheme
                ColumnLayout {
                    width: parent.width
                    spacing: 16

                    RowLayout {
                        Layout.fillWidth: true
                        TaldoLabel { text: root.screen.todayLabel; size: 11; scheme: root.scheme }
                        Item { Layout.fillWidth: true }
                        Chip {
                            visible: !!root.screen.freshnessChip
                            text: root.screen.freshnessChip ? root.screen.freshnessChip.text : ""
                            size: 11
                            scheme: root.scheme
                        }
                    }

                    // No session.
                    BodyText {
                        objectName: "noSession"
                        visible: root.screen.invitationShown
                        Layout.fillWidth: true
                        text: root.screen.noSessionText
                        size: 15
                        ink: "ink-100"
                        scheme: root.scheme
                    }
                    PrimaryButton {
                        objectName: "startFree"
                        visible: root.screen.invitationShown
                        title: "Iniciar libre"
                        scheme: root.scheme
                        onClicked: root.screen.startFree()
                    }

                    // A session, planned or done.
                    ColumnLayout {
                        visible: root.screen.sessionShown
                        spacing: 6
                        Text {
                            Accessible.name: text
                            objectName: "sessionTitle"
                            Layout.fillWidth: true
                            text: root.screen.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Design.display(26, Font.DemiBold)
                            color: Design.color("ink-000", root.scheme)
                        }
                        ChipRow { objectName: "sessionChips"; chips: root.screen.chips }
                    }
                    FillRow {
                        objectName: "tiles"
                        visible: root.screen.sessionShown
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        spacing: 24
                        model: root.screen.tiles
                        delegate: StatTile {
                            required property var modelData
                            label: modelData.label
                            value: modelData.value
                            unit: modelData.unit
                            note: modelData.note
                            size: 24
                            scheme: root.scheme
                        }
                    }
                    WorkoutBlocksView {
                        visible: root.screen.blocksShown
                        Layout.fillWidth: true
                        blocks: root.screen.blocks
                        chartHeight: 110
                        scheme: root.scheme
                    }
                    BodyText {
                        objectName: "programNote"
                        visible: root.screen.programNoteShown
                        Layout.fillWidth: true
                        text: root.screen.programNote
                        size: 13
                        ink: "ink-200"
                        scheme: root.scheme
                    }
                    RowLayout {
                        visible: root.screen.sessionShown
                        spacing: 12
                        PrimaryButton {
                            objectName: "openInTrainer"
                            visible: root.screen.openShown
                            enabled: root.screen.openEnabled
                            title: "Abrir en revavez"
                            scheme: root.scheme
                            onClicked: root.screen.openInTrainer()
                        }
                        PrimaryButton {
                            objectName: "showResults"
                            visible: root.screen.resultsShown
                            title: "Ver resultados"
                            scheme: root.scheme
                            onClicked: root.screen.showResults()
                        }
                        SecondaryButton {
                            objectName: "startFreeSecondary"
                            title: "Iniciar libre"
                            scheme: root.scheme
                            onClicked: root.screen.startFree()
                        }
                    }
                    BodyText {
                        objectName: "message"
                        visible: root.screen.messageShown
                        Layout.fillWidth: true
                        text: root.screen.message
                        size: 13
                        ink: "villarrica"
                        scheme: root.scheme
                    }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.minimumWidth: 300
                Layout.preferredWidth: 300
                Layout.maximumWidth: 300
                spacing: 16

                // ---- week card ----
                Card {
                    objectName: "weekCard"
                    scheme: root.scheme
                    ColumnLayout {
                        width: parent.width
                        spacing: 12
                        TaldoLabel { text: "Esta semana"; size: 11; scheme: root.scheme }
                        RowLayout {
                            Layout.fillWidth: true
                            MonoValue {
                                objectName: "weekValue"
                                value: root.screen.weekValue
                                size: 32
                                color: root.screen.weekShown ? root.screen.weekColor(root.scheme) : undefined
                                scheme: root.scheme
                            }
                            Item { Layout.fillWidth: true }
                            Chip {
                                visible: root.screen.weekShown
                                text: root.screen.weekChip
                                size: 11
                                scheme: root.scheme
                            }
                        }
                        BodyText {
                            visible: root.screen.weekShown
                            Layout.fillWidth: true
                            text: root.screen.sessionsLine
                            size: 13
                            ink: "ink-100"
                            scheme: root.scheme
                        }
                        BodyText {
                            objectName: "tssLine"
                            visible: root.screen.tssLineShown
                            text: root.screen.tssLine
                            size: 13
                            ink: "ink-100"
                            scheme: root.scheme
                        }
                        BodyText {
                            objectName: "weekNote"
                            visible: root.screen.weekNoteShown
                            Layout.fillWidth: true
                            text: "Cumplimiento faltante: sin calendario en caché."
                            size: 13
                            ink: "ink-200"
                            scheme: root.scheme
                        }
                    }
                }

                // ---- sync card ----
                Card {
                    objectName: "syncCard"
                    scheme: root.scheme
                    ColumnLayout {
                        width: parent.width
                        spacing: 10
                        RowLayout {
                            Layout.fillWidth: true
                            TaldoLabel { text: "Sincronización"; size: 11; scheme: root.scheme }
                            Item { Layout.fillWidth: true }
                            Chip { text: root.screen.onlineChip.text; tone: root.screen.onlineChip.tone; size: 11; scheme: root.scheme }
                        }
                        Row2 { label: "Pendientes"; value: root.screen.pendingWrites }
                        Row2 { objectName: "blockedRow"; visible: root.screen.blockedShown; label: "Con error"; value: root.screen.blockedWrites }
                        Row2 { label: "Última sincronización"; value: root.screen.lastPull }
                        BodyText {
                            objectName: "guestNote"
                            visible: root.screen.guestNoteShown
                            text: "Sin cuenta: todo queda en este equipo."
                            size: 12
                            ink: "ink-200"
                            scheme: root.scheme
                        }
                        LinkButton { title: "Abrir Sincronización"; scheme: root.scheme; onClicked: root.screen.openSync() }
                    }
                }

                // ---- devices card ----
                Card {
                    objectName: "devicesCard"
                    scheme: root.scheme
                    ColumnLayout {
                        width: parent.width
                        spacing: 10
                        TaldoLabel { text: "Dispositivos"; size: 11; scheme: root.scheme }
                        BodyText {
                            objectName: "devicesNote"
                            visible: root.screen.devicesNoteShown
                            text: "Ninguno recordado todavía."
                            size: 13
                            ink: "ink-200"
                            scheme: root.scheme
                        }
                        // The rows in a column, not the card's layout: the
                        // devices come and go.
                        Column {
                            Layout.fillWidth: true
                            width: parent ? parent.width : 0
                            visible: deviceRows.count > 0
                            spacing: 10
                            Repeater {
                                id: deviceRows
                                model: root.screen.deviceRows
                                // Anchored rather than laid out: the names wrap in
                                // what the badge and the chip leave of the row.
                                Item {
                                    id: deviceRow
                                    required property var modelData
                                    width: parent ? parent.width : 0
                                    implicitHeight: Math.max(names.implicitHeight, trailing.implicitHeight)
                                    Column {
                                        id: names
                                        anchors.left: parent.left
                                        anchors.right: trailing.left
                                        anchors.rightMargin: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 2
                                        BodyText { width: parent.width; text: deviceRow.modelData.name; size: 13; ink: "ink-000"; scheme: root.scheme }
                                        BodyText { width: parent.width; text: deviceRow.modelData.slot; size: 11; ink: "ink-200"; scheme: root.scheme }
                                    }
                                    Row {
                                        id: trailing
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        BatteryBadge {
                                            anchors.verticalCenter: parent.verticalCenter
                                            visible: deviceRow.modelData.batteryShown
                                            percent: visible ? deviceRow.modelData.battery : 0
                                            size: 11
                                            scheme: root.scheme
                                        }
                                        Chip {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: deviceRow.modelData.chip.text
                                            tone: deviceRow.modelData.chip.tone
                                            size: 11
                                            scheme: root.scheme
                                        }
                                    }
                                }
                            }
                        }
                        LinkButton { title: "Abrir Dispositivos"; scheme: root.scheme; onClicked: root.screen.openDevices() }
                    }
                }
            }
        }

        // ---- metabolic card ----
        Card {
            objectName: "metabolicCard"
            Layout.preferredWidth: 0
            scheme: root.scheme
            ColumnLayout {
                width: parent.width
                spacing: 14
                RowLayout {
                    Layout.fillWidth: true
                    TaldoLabel { text: "Perfil metabólico"; size: 11; scheme: root.scheme }
                    Item { Layout.fillWidth: true }
                    Chip { visible: root.screen.metabolicShown; text: root.screen.metabolicChip; size: 11; scheme: root.scheme }
                }
                Row {
                    visible: root.screen.metabolicShown
                    spacing: 24
                    Repeater {
                        model: root.screen.metabolicTiles
                        StatTile {
                            required property var modelData
                            label: modelData.label
                            value: modelData.value
                            unit: modelData.unit
                            note: modelData.note
                            size: 24
                            scheme: root.scheme
                        }
                    }
                }
                RowLayout {
                    visible: root.screen.metabolicShown
                    spacing: 8
                    Chip { text: root.screen.archetype; tone: Design.Accent; size: 11; scheme: root.scheme }
                    Chip {
                        objectName: "metabolicNote"
                        visible: root.screen.metabolicNoteShown
                        text: root.screen.metabolicNote
                        size: 11
                        scheme: root.scheme
                    }
                }
                BodyText {
                    visible: root.screen.metabolicShown
                    Layout.fillWidth: true
                    text: root.screen.explanation
                    size: 13
                    ink: "ink-100"
                    scheme: root.scheme
                }
                BodyText {
                    objectName: "metabolicEmpty"
                    visible: root.screen.metabolicEmptyShown
                    Layout.fillWidth: true
                    text: root.screen.metabolicEmpty
                    size: 13
                    ink: "ink-200"
                    scheme: root.scheme
                }
                LinkButton {
                    visible: root.screen.metabolicEmptyShown
                    title: "Ir a Tests"
                    scheme: root.scheme
                    onClicked: root.screen.openTests()
                }
            }
        }
    }
}
