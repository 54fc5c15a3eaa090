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
            // Measures the widest trigger chip: every row's chip takes that
            // column, so the times of a row stand where the others have them.
            Chip { id: widestTrigger; visible: false; text: root.ride.longestTrigger || ""; size: 11; scheme: root.scheme }
            // A column, not the layout, holds what the list makes: its items
            // come and go with the data. It takes the cell's width itself: a
            // layout sizing it from its items, which take its width, gives it none.
            Column {
                Layout.fillWidth: true
                width: parent ? parent.width : 0
                visible: children.length > 1
                spacing: parent ? parent.spacing : 0
                Repeater {
                    model: root.ride.laps
                    RowLayout {
                        required property var modelData
                        width: parent ? parent.width : 0
                        Text {
                            Accessible.name: text
                            Layout.preferredWidth: 24
                            text: modelData.number
                            font: Design.mono(12, Font.Normal)
                            color: Design.color("ink-200", root.scheme)
                        }
                        // The name gives way to the times and the chip: it takes
                        // what they leave, on one line, cut with an ellipsis.
                        BodyText {
                            objectName: "lapStep"
                            Layout.minimumWidth: 0
                            Layout.preferredWidth: 0
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: modelData.step
                            size: 13
                            ink: "ink-000"
                            scheme: root.scheme
                        }
                        Text {
                            Accessible.name: text
                            objectName: "lapStart"
                            text: modelData.start
                            font: Design.mono(12, Font.Normal)
                            color: Design.color("ink-100", root.scheme)
                        }
                        Text {
                            Accessible.name: text
                            objectName: "lapDuration"
                            Layout.preferredWidth: 64
                            horizontalAlignment: Text.AlignRight
                            text: modelData.duration
                            font: Design.mono(12, Font.Normal)
                            color: Design.color("ink-000", root.scheme)
                        }
                        Item {
                            Layout.preferredWidth: Math.max(widestTrigger.implicitWidth, chip.implicitWidth)
                            Layout.preferredHeight: chip.implicitHeight
                            Chip {
                                id: chip
                                objectName: "lapTrigger"
                                text: modelData.trigger.text
                                tone: modelData.trigger.tone
                                size: 11
                                scheme: root.scheme
                            }
                        }
                    }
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
                // A column, not the layout, holds what the list makes: its items
                // come and go with the data. It takes the cell's width itself: a
                // layout sizing it from its items, which take its width, gives it none.
                Column {
                    Layout.fillWidth: true
                    width: parent ? parent.width : 0
                    visible: children.length > 1
                    spacing: parent ? parent.spacing : 0
                    Repeater {
                        model: root.ride.pauses
                        RowLayout {
                            required property var modelData
                            width: parent ? parent.width : 0
                            BodyText { Layout.fillWidth: false; text: modelData.when; size: 13; ink: "ink-100"; scheme: root.scheme }
                            Item { Layout.fillWidth: true }
                            Text { Accessible.name: text; text: modelData.length; font: Design.mono(12, Font.Normal); color: Design.color("ink-000", root.scheme) }
                        }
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
                // A column, not the layout, holds what the list makes: its items
                // come and go with the data. It takes the cell's width itself: a
                // layout sizing it from its items, which take its width, gives it none.
                Column {
                    Layout.fillWidth: true
                    width: parent ? parent.width : 0
                    visible: children.length > 1
                    spacing: parent ? parent.spacing : 0
                    Repeater {
                        model: root.ride.changes
                        RowLayout {
                            required property var modelData
                            width: parent ? parent.width : 0
                            Text {
                                Accessible.name: text
                                Layout.preferredWidth: 56
                                text: modelData.time
                                font: Design.mono(12, Font.Normal)
                                color: Design.color("ink-200", root.scheme)
                            }
                            BodyText { Layout.fillWidth: false; text: modelData.label; size: 13; ink: "ink-000"; scheme: root.scheme }
                            // The step's name, at the row's end, gives way to the
                            // change: one line, cut with an ellipsis.
                            BodyText {
                                objectName: "changeStep"
                                visible: modelData.step !== undefined
                                Layout.minimumWidth: 0
                                Layout.preferredWidth: 0
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                horizontalAlignment: Text.AlignRight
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
}
