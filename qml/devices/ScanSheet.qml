import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The sheet in which the athlete picks the device for one slot. It starts a
// scan when it opens and ends it however it closes.
Sheet {
    id: sheet

    property DevicesViewState view
    property string slot
    readonly property alias sheetState: scan

    objectName: "scanSheet"
    width: 520
    height: 460
    // The found devices' rows are cards of their own.
    surface: "bg-000"
    // Open, it has the keyboard: Escape cancels it, as a press beside it does.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    ScanSheetState {
        id: scan
        view: sheet.view
        slot: sheet.slot
    }
    onOpened: scan.open()
    Connections {
        target: sheet
        function onClosed() { scan.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        TaldoHeading {
            objectName: "scanHeading"
            // A long slot label wraps inside the sheet.
            Layout.fillWidth: true
            text: scan.heading
            size: 22
            scheme: sheet.scheme
        }
        Banner {
            objectName: "scanBluetooth"
            visible: scan.bluetoothText !== ""
            text: scan.bluetoothText
            tone: Design.Warn
            size: 14
            scheme: sheet.scheme
        }
        RowLayout {
            objectName: "searching"
            visible: scan.results.length === 0
            spacing: 8
            Spinner { implicitWidth: 20; implicitHeight: 20; running: parent.visible; scheme: sheet.scheme }
            Text {
                Accessible.name: text
                text: scan.texts.searching
                font: Design.text(14, Font.Normal)
                color: Design.color("ink-100", sheet.scheme)
            }
        }
        VerticalScrollView {
            visible: scan.results.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            clip: true
            // A column, not a layout: the rows come and go as the scan
            // hears devices, and a layout that still listed a row the scan
            // had dropped read it after it was freed.
            Column {
                width: sheet.availableWidth - 16
                spacing: 8
                Repeater {
                    model: scan.results
                    Card {
                        objectName: "result-" + modelData.name
                        width: parent ? parent.width : 0
                        scheme: sheet.scheme
                        RowLayout {
                            width: parent.width
                            spacing: 12
                            ColumnLayout {
                                spacing: 2
                                Text {
                                    Accessible.name: text
                                    text: modelData.name
                                    textFormat: Text.PlainText
                                    font: Design.text(15, Font.Medium)
                                    color: Design.color("ink-000", sheet.scheme)
                                }
                                Text {
                                    Accessible.name: text
                                    visible: modelData.goveeLine !== ""
                                    text: modelData.goveeLine
                                    textFormat: Text.PlainText
                                    font: Design.text(13, Font.Normal)
                                    color: Design.color("ink-100", sheet.scheme)
                                }
                            }
                            Item { Layout.fillWidth: true }
                            RSSIBars { rssi: modelData.rssi; scheme: sheet.scheme }
                            Text {
                                Accessible.name: text
                                Layout.preferredWidth: 64
                                horizontalAlignment: Text.AlignRight
                                text: modelData.rssiText
                                font: Design.mono(12, Font.Normal)
                                color: Design.color("ink-200", sheet.scheme)
                            }
                            SecondaryButton {
                                objectName: "pick"
                                title: scan.texts.pick
                                Accessible.name: scan.texts.pick + ": " + modelData.name
                                scheme: sheet.scheme
                                onClicked: {
                                    scan.pick(modelData.id)
                                    sheet.close()
                                }
                            }
                        }
                    }
                }
            }
        }
        Item { visible: scan.results.length === 0; Layout.fillHeight: true }
        RowLayout {
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "cancel"
                title: scan.texts.cancel
                scheme: sheet.scheme
                onClicked: sheet.close()
            }
        }
    }
}
