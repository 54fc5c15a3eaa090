import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The platform's evaluation of a threshold test and its registration.
Card {
    id: root

    property ResultsScreen screen
    readonly property var result: screen.testResult

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { text: "Resultado del test"; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            ChipRow { chips: root.result.chips; scheme: root.scheme }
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
                model: root.result.results
                RowLayout {
                    required property var modelData
                    width: parent ? parent.width : 0
                    BodyText { Layout.fillWidth: false; text: modelData.label; size: 14; ink: "ink-000"; scheme: root.scheme }
                    Item { Layout.fillWidth: true }
                    Text { Accessible.name: text; text: modelData.value; font: Design.mono(16, Font.Medium); color: Design.color("ink-000", root.scheme) }
                    BodyText { Layout.fillWidth: false; text: modelData.inForce; size: 12; ink: "ink-200"; scheme: root.scheme }
                }
            }
        }
        TaldoLabel { visible: (root.result.issues || []).length > 0; text: "Observaciones"; size: 11; scheme: root.scheme }
        // A column, not the layout, holds what the list makes: its items
        // come and go with the data. It takes the cell's width itself: a
        // layout sizing it from its items, which take its width, gives it none.
        Column {
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            visible: children.length > 1
            spacing: parent ? parent.spacing : 0
            Repeater {
                model: root.result.issues
                BodyText {
                    width: parent ? parent.width : 0
                    required property var modelData
                    text: modelData.text
                    size: 13
                    ink: modelData.alert ? "villarrica" : "ink-100"
                    scheme: root.scheme
                }
            }
        }
        TaldoLabel { visible: (root.result.segments || []).length > 0; text: "Segmentos"; size: 11; scheme: root.scheme }
        // A column, not the layout, holds what the list makes: its items
        // come and go with the data. It takes the cell's width itself: a
        // layout sizing it from its items, which take its width, gives it none.
        Column {
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            visible: children.length > 1
            spacing: parent ? parent.spacing : 0
            Repeater {
                model: root.result.segments
                RowLayout {
                    required property var modelData
                    width: parent ? parent.width : 0
                    BodyText { Layout.fillWidth: false; text: modelData.label; size: 13; ink: "ink-100"; scheme: root.scheme }
                    Item { Layout.fillWidth: true }
                    Text { Accessible.name: text; text: modelData.figures; font: Design.mono(12, Font.Normal); color: Design.color("ink-000", root.scheme) }
                    BodyText {
                        Layout.fillWidth: false
                        visible: modelData.hr !== undefined
                        text: modelData.hr !== undefined ? modelData.hr : ""
                        size: 12
                        ink: "ink-200"
                        scheme: root.scheme
                    }
                }
            }
        }
        TextLines { lines: root.result.versions; size: 13; ink: "good"; scheme: root.scheme }
        PrimaryButton {
            objectName: "registerButton"
            visible: root.result.registerShown
            enabled: root.result.registerEnabled
            title: "Registrar umbral"
            scheme: root.scheme
            onClicked: root.screen.registerTest()
        }
        BodyText {
            visible: root.result.shown && !root.result.hasEvaluation
            text: root.result.waiting
            size: 13
            ink: "ink-200"
            scheme: root.scheme
        }
        TextLines { lines: root.result.problems; ink: "villarrica"; scheme: root.scheme }
    }
}
