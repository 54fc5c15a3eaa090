import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The QV-7 battery: its visits, details on demand, the visits already
// planned with their start buttons, and the scheduling action.
Card {
    id: root

    property var card
    property bool expanded: false
    signal schedule()
    signal doVisit(string id)

    ColumnLayout {
        width: parent.width
        spacing: 10
        TestTitleRow {
            title: root.card.name ?? ""
            chips: [{ text: "test", tone: Design.Accent }, { text: "QV-7", tone: Design.Neutral }]
            scheme: root.scheme
        }
        BodyText { text: root.card.purpose ?? ""; size: 13; ink: "ink-100"; scheme: root.scheme }
        // The visits in a column, not a layout: they come with the card.
        Column {
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            spacing: 4
            Repeater {
                model: root.card.visits
                RowLayout {
                    required property var modelData
                    width: parent ? parent.width : 0
                    BodyText { Layout.fillWidth: false; text: modelData.name; size: 13; ink: "ink-000"; scheme: root.scheme }
                    Item { Layout.fillWidth: true }
                    Text { Accessible.name: text; text: modelData.detail; font: Design.mono(12, Font.Normal); color: Design.color("ink-100", root.scheme) }
                }
            }
        }
        TaldoLabel { visible: root.expanded; text: "Estandarización"; size: 11; scheme: root.scheme }
        BulletList { visible: root.expanded; lines: root.card.standardize; scheme: root.scheme }
        TaldoLabel { visible: root.expanded; text: "Seguridad"; size: 11; scheme: root.scheme }
        BulletList { visible: root.expanded; lines: root.card.safety; scheme: root.scheme }
        TaldoLabel { visible: root.expanded; text: "Aceptación"; size: 11; scheme: root.scheme }
        BulletList { visible: root.expanded; lines: root.card.acceptance; scheme: root.scheme }
        BodyText { visible: root.expanded; text: root.card.retest ?? ""; size: 12; ink: "ink-200"; scheme: root.scheme }
        TaldoLabel { visible: root.card.planned.length > 0; text: "Visitas programadas"; size: 11; scheme: root.scheme }
        // A column, not the layout, holds what the list makes: its items
        // come and go with the data. It takes the cell's width itself: a
        // layout sizing it from its items, which take its width, gives it none.
        Column {
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            visible: children.length > 1
            spacing: parent ? parent.spacing : 0
            Repeater {
                model: root.card.planned
                RowLayout {
                    required property var modelData
                    width: parent ? parent.width : 0
                    BodyText { Layout.fillWidth: false; text: modelData.text; size: 13; ink: "ink-000"; scheme: root.scheme }
                    Item { Layout.fillWidth: true }
                    LinkButton {
                        title: "Hacer ahora"
                        enabled: modelData.enabled
                        scheme: root.scheme
                        onClicked: root.doVisit(modelData.id)
                    }
                }
            }
        }
        BodyText {
            visible: root.card.planned.length === 0
            text: "Sin visitas programadas. Programa la batería para hacerla visita a visita."
            size: 12
            ink: "ink-200"
            scheme: root.scheme
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SecondaryButton {
                objectName: "scheduleBattery"
                title: "Programar"
                enabled: root.card.scheduleEnabled === true
                scheme: root.scheme
                onClicked: root.schedule()
            }
            Item { Layout.fillWidth: true }
            LinkButton {
                title: root.expanded ? "Menos" : "Detalle"
                scheme: root.scheme
                onClicked: root.expanded = !root.expanded
            }
        }
    }
}
