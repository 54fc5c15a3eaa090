import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The ride's laps, and beside them its pauses and in-ride changes.
RowLayout {
    id: root

    property var ride: ({ laps: [], pauses: [], changes: [] })
    property int scheme: Design.scheme

    Layout.fillWidth: true
    spacing: 16

    // The laps card takes the width the row leaves it, never the width of
    // its own content: a card's content is as wide as the card, and a width
    // measured from it would lay the page out again and again.
    Card {
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 0
        scheme: root.scheme
        ColumnLayout {
            width: parent.width
            spacing: 6
            TaldoLabel { text: "Laps"; size: 11; scheme: root.scheme }
            BodyText { visible: root.ride.laps.length === 0; text: "Sin laps."; size: 13; ink: "ink-200"; scheme: root.scheme }
            Repeater {
                model: root.ride.laps
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Text {
                        Layout.preferredWidth: 24
                        text: modelData.number
                        font: Design.mono(12, Font.Normal)
                        color: Design.color("ink-200", root.scheme)
                    }
                    BodyText { Layout.fillWidth: false; text: modelData.step; size: 13; ink: "ink-000"; scheme: root.scheme }
                    Item { Layout.fillWidth: true }
                    Text { text: modelData.start; font: Design.mono(12, Font.Normal); color: Design.color("ink-100", root.scheme) }
                    Text {
                        Layout.preferredWidth: 64
                        horizontalAlignment: Text.AlignRight
                        text: modelData.duration
                        font: Design.mono(12, Font.Normal)
                        color: Design.color("ink-000", root.scheme)
                    }
                    Chip { text: modelData.trigger.text; tone: modelData.trigger.tone; size: 11; scheme: root.scheme }
                }
            }
        }
    }
    ColumnLayout {
        Layout.preferredWidth: 360
        Layout.maximumWidth: 360
        Layout.alignment: Qt.AlignTop
        spacing: 16
        Card {
            scheme: root.scheme
            ColumnLayout {
                width: parent.width
                spacing: 6
                TaldoLabel { text: "Pausas"; size: 11; scheme: root.scheme }
                BodyText { visible: root.ride.pauses.length === 0; text: "Sin pausas."; size: 13; ink: "ink-200"; scheme: root.scheme }
                Repeater {
                    model: root.ride.pauses
                    RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        BodyText { Layout.fillWidth: false; text: modelData.when; size: 13; ink: "ink-100"; scheme: root.scheme }
                        Item { Layout.fillWidth: true }
                        Text { text: modelData.length; font: Design.mono(12, Font.Normal); color: Design.color("ink-000", root.scheme) }
                    }
                }
            }
        }
        Card {
            scheme: root.scheme
            ColumnLayout {
                width: parent.width
                spacing: 6
                TaldoLabel { text: "Modificaciones durante la ejecución"; size: 11; scheme: root.scheme }
                BodyText {
                    visible: root.ride.changes.length === 0
                    text: "Ninguna: se siguió el programa."
                    size: 13
                    ink: "ink-200"
                    scheme: root.scheme
                }
                Repeater {
                    model: root.ride.changes
                    RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Text {
                            Layout.preferredWidth: 56
                            text: modelData.time
                            font: Design.mono(12, Font.Normal)
                            color: Design.color("ink-200", root.scheme)
                        }
                        BodyText { Layout.fillWidth: false; text: modelData.label; size: 13; ink: "ink-000"; scheme: root.scheme }
                        Item { Layout.fillWidth: true }
                        BodyText {
                            Layout.fillWidth: false
                            visible: modelData.step !== undefined
                            text: modelData.step !== undefined ? modelData.step : ""
                            size: 11
                            ink: "ink-200"
                            scheme: root.scheme
                        }
                    }
                }
            }
        }
    }
}
