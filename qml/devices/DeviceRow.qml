import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The card of one sensor slot. `row` is one of DevicesViewState.rows; the
// values line is read from `view` once a second.
Card {
    id: card

    property var row
    property DevicesViewState view
    // An extra control under the note (the trainer's fixed-gear field).
    property Component detail: null
    readonly property var texts: view ? view.texts : ({})
    signal scan()
    signal forget()
    signal spinDown()

    objectName: "row-" + row.slot
    Accessible.role: Accessible.Grouping
    Accessible.name: row.accessibleLabel

    ColumnLayout {
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                spacing: 4
                TaldoLabel { text: card.row.label; size: 11; scheme: card.scheme }
                Text {
                    Accessible.name: text
                    objectName: "deviceName"
                    text: card.row.name
                    textFormat: Text.PlainText
                    font: Design.text(16, Font.Medium)
                    color: Design.color(card.row.nameToken, card.scheme)
                }
                Text {
                    Accessible.name: text
                    visible: card.row.makerLine !== ""
                    text: card.row.makerLine
                    textFormat: Text.PlainText
                    font: Design.text(13, Font.Normal)
                    color: Design.color("ink-100", card.scheme)
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
            Row {
                visible: card.row.gauges
                spacing: 8
                BatteryBadge {
                    objectName: "battery"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.row.battery !== undefined
                    percent: card.row.battery === undefined ? 0 : card.row.battery
                    size: 11
                    scheme: card.scheme
                }
                RSSIBars {
                    objectName: "rssi"
                    anchors.verticalCenter: parent.verticalCenter
                    rssi: card.row.rssi
                    scheme: card.scheme
                }
            }
            Chip {
                visible: card.row.broadcastChip
                text: card.texts.broadcast
                size: 11
                scheme: card.scheme
            }
            Chip {
                objectName: "status"
                text: card.row.statusWord
                tone: card.row.statusTone
                size: 11
                scheme: card.scheme
            }
        }
        Text {
            objectName: "values"
            visible: card.row.valuesLine
            text: card.view ? (card.view.tick, card.view.valuesLine(card.row.slot)) : ""
            textFormat: Text.PlainText
            font: Design.mono(13, Font.Normal)
            color: Design.color("ink-000", card.scheme)
            Accessible.name: card.texts.values + text
        }
        Text {
            Accessible.name: text
            visible: card.row.statusDetail !== ""
            Layout.fillWidth: true
            text: card.row.statusDetail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.mono(12, Font.Normal)
            color: Design.color("ink-200", card.scheme)
        }
        ChipFlowItem {
            objectName: "chips"
            visible: card.row.chips.length > 0
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: card.row.chips
                Chip { text: modelData; size: 11; scheme: card.scheme }
            }
        }
        Text {
            Accessible.name: text
            objectName: "note"
            visible: card.row.note !== ""
            Layout.fillWidth: true
            text: card.row.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.text(13, Font.Normal)
            color: Design.color("ink-100", card.scheme)
        }
        Loader {
            objectName: "detail"
            Layout.fillWidth: true
            active: card.detail !== null
            visible: active
            sourceComponent: card.detail
        }
        RowLayout {
            spacing: 8
            SecondaryButton {
                objectName: "scan"
                title: card.row.scanTitle
                // Each card's buttons say which slot they act on.
                Accessible.name: title + ": " + card.row.label
                scheme: card.scheme
                onClicked: card.scan()
            }
            SecondaryButton {
                objectName: "forget"
                visible: card.row.forget
                title: card.texts.forget
                Accessible.name: title + ": " + card.row.label
                scheme: card.scheme
                onClicked: card.forget()
            }
            SecondaryButton {
                objectName: "spinDown"
                visible: card.row.spinDown
                enabled: card.row.spinDownEnabled
                title: card.texts.spinDown
                Accessible.name: title + ": " + card.row.label
                scheme: card.scheme
                onClicked: card.spinDown()
            }
            Text {
                Accessible.name: text
                visible: card.row.spinDownNote
                text: card.texts.spinDownNote
                font: Design.text(13, Font.Normal)
                color: Design.color("ink-200", card.scheme)
            }
        }
    }
}
