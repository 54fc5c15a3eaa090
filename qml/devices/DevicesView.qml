import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The devices screen: the Bluetooth state, one card per sensor slot, the
// primary sources, the diagnostics and the power-source priority. Its
// state owns the devices model and keeps it fed.
Item {
    id: screen

    property AppModel app: AppModel
    readonly property alias viewState: devicesState
    readonly property int scheme: Design.scheme
    readonly property var texts: devicesState.texts

    DevicesViewState {
        id: devicesState
        app: screen.app
    }

    Rectangle {
        anchors.fill: parent
        color: Design.color("bg-000", screen.scheme)
    }

    VerticalScrollView {
        id: scroll
        objectName: "devicesScroll"
        anchors.fill: parent
        // The page's 32-point margin above and below its column is scrolled too.
        contentHeight: page.implicitHeight + 64
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: page
            x: 32
            y: 32
            width: Math.min(860, scroll.availableWidth - 64)
            spacing: 20

            ColumnLayout {
                spacing: 8
                Layout.fillWidth: true
                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    TaldoHeading { text: screen.texts.heading; size: 32; scheme: screen.scheme }
                    Item { Layout.fillWidth: true }
                    Chip {
                        objectName: "simulatedChip"
                        visible: devicesState.simulated
                        text: screen.texts.simulated
                        tone: Design.Accent
                        size: 11
                        scheme: screen.scheme
                    }
                }
                Text {
                    Accessible.name: text
                    text: screen.texts.subtitle
                    font: Design.text(14, Font.Normal)
                    color: Design.color("ink-100", screen.scheme)
                }
            }

            Banner {
                objectName: "bluetoothBanner"
                visible: devicesState.bluetoothText !== ""
                text: devicesState.bluetoothText
                tone: Design.Warn
                size: 14
                scheme: screen.scheme
                action: devicesState.bluetoothButton
                        ? { title: screen.texts.settings, run: function () { devicesState.openBluetoothSettings() } }
                        : null
            }
            Banner {
                objectName: "noticeBanner"
                visible: devicesState.devices.hasNotice
                text: devicesState.devices.noticeText
                tone: devicesState.devices.noticeTone
                size: 14
                scheme: screen.scheme
                action: ({ title: screen.texts.close, run: function () { devicesState.devices.dismissNotice() } })
            }

            // The cards grow after they are laid out (their chips flow into
            // lines in a pass of their own): stacked by columns rather than
            // by layouts nested in the page's, they are placed again at
            // every change of their height, whatever the order of the
            // passes. A nested layout can keep a stale height of its items.
            Column {
                id: sensors
                objectName: "sensors"
                Layout.fillWidth: true
                spacing: 8
                TaldoLabel { text: screen.texts.sensors; size: 11; scheme: screen.scheme }
                Repeater {
                    model: devicesState.rowSlots
                    Column {
                        id: slotItems
                        required property string modelData
                        // Taken again at each change of the rows; the item
                        // and its fields stay, with whatever is being typed.
                        property var row: devicesState.row(modelData)
                        width: sensors.width
                        spacing: 8

                        Connections {
                            target: devicesState
                            function onRowsChanged() { slotItems.row = devicesState.row(slotItems.modelData) }
                        }
                        DeviceRow {
                            width: slotItems.width
                            row: slotItems.row
                            view: devicesState
                            scheme: screen.scheme
                            detail: slotItems.row.gearTrainer !== undefined ? gearField : null
                            onScan: devicesState.scanTarget = slotItems.modelData
                            onForget: devicesState.forget(slotItems.modelData)
                            onSpinDown: devicesState.showSpinDown = true

                            Component {
                                id: gearField
                                FixedGearField {
                                    objectName: "gearField"
                                    gear: slotItems.row.gear
                                    scheme: screen.scheme
                                    onSave: gear => devicesState.saveGear(slotItems.row.gearTrainer, gear)
                                }
                            }
                        }
                        Loader {
                            active: slotItems.row.isRoom === true
                            visible: active
                            sourceComponent: RoomTempField {
                                objectName: "roomTempField"
                                value: devicesState.devices.roomTempC
                                committer: devicesState
                                scheme: screen.scheme
                            }
                        }
                        SecondaryButton {
                            objectName: "addAnother-" + slotItems.modelData
                            visible: slotItems.row.addAnother !== undefined
                            title: screen.texts.addAnother
                            scheme: screen.scheme
                            Accessible.name: slotItems.row.addAnotherLabel || ""
                            onClicked: devicesState.scanTarget = slotItems.row.addAnother
                        }
                    }
                }
            }

            PrimarySourcesView {
                objectName: "primarySources"
                Layout.fillWidth: true
                view: devicesState
                scheme: screen.scheme
            }
            DiagnosticsPanel {
                objectName: "diagnostics"
                Layout.fillWidth: true
                view: devicesState
                scheme: screen.scheme
            }
            SourcePriorityView {
                objectName: "sourcePriority"
                Layout.fillWidth: true
                view: devicesState
                scheme: screen.scheme
            }
        }
    }

    Loader {
        objectName: "scanSheetLoader"
        active: devicesState.scanTarget !== ""
        sourceComponent: Item {
            ScanSheet {
                view: devicesState
                slot: devicesState.scanTarget
                scheme: screen.scheme
                onClosed: devicesState.scanTarget = ""
                Component.onCompleted: open()
            }
        }
    }
    Loader {
        objectName: "spinDownLoader"
        active: devicesState.showSpinDown
        sourceComponent: Item {
            SpinDownSheet {
                view: devicesState
                scheme: screen.scheme
                onClosed: devicesState.showSpinDown = false
                Component.onCompleted: open()
            }
        }
    }
}
