import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// One threshold-test protocol: chips, what it measures, its details on
// demand, and its two actions.
Card {
    id: root

    property var card
    property bool expanded: false
    signal schedule()
    signal doNow()

    ColumnLayout {
        width: parent.width
        spacing: 10
        TestTitleRow {
            title: root.card.name
            chips: [{ text: "test", tone: Design.Accent }]
            scheme: root.scheme
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.card.chips
                Chip { required property var modelData; text: modelData.text; tone: modelData.tone; size: 11; scheme: root.scheme }
            }
        }
        BodyText { text: root.card.measures; size: 13; ink: "ink-100"; scheme: root.scheme }
        TaldoLabel { visible: root.expanded; text: "Cómo hacerlo"; size: 11; scheme: root.scheme }
        BulletList { visible: root.expanded; lines: root.card.howTo; scheme: root.scheme }
        TaldoLabel { visible: root.expanded; text: "Lo invalida"; size: 11; scheme: root.scheme }
        BulletList { visible: root.expanded; lines: root.card.invalidation; scheme: root.scheme }
        BodyText {
            visible: root.expanded && root.card.derivation.length > 0
            text: root.card.derivation
            size: 12
            ink: "ink-200"
            scheme: root.scheme
        }
        // A narrow column puts the link under the buttons rather than past the card's edge.
        Flow {
            Layout.fillWidth: true
            spacing: 12
            SecondaryButton {
                id: doNowButton
                objectName: "doNow"
                title: "Hacer ahora"
                enabled: root.card.doNowEnabled
                scheme: root.scheme
                onClicked: root.doNow()
            }
            SecondaryButton {
                objectName: "schedule"
                title: "Programar"
                enabled: root.card.scheduleEnabled
                scheme: root.scheme
                onClicked: root.schedule()
            }
            Item {
                width: detailLink.implicitWidth
                height: doNowButton.height
                LinkButton {
                    id: detailLink
                    anchors.verticalCenter: parent.verticalCenter
                    title: root.expanded ? "Menos" : "Detalle"
                    scheme: root.scheme
                    onClicked: root.expanded = !root.expanded
                }
            }
        }
    }
}
