import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Per-step compliance: step, target, mean, percentage and a 0 to 150 % bar
// with a mark at 100 %.
Card {
    id: root

    property var rows: []

    ColumnLayout {
        width: parent.width
        spacing: 8
        TaldoLabel { text: "Cumplimiento por intervalo"; size: 11; scheme: root.scheme }
        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { Layout.fillWidth: true; text: "Paso"; size: 11; scheme: root.scheme }
            TaldoLabel { Layout.preferredWidth: 120; text: "Objetivo"; size: 11; scheme: root.scheme }
            TaldoLabel { Layout.preferredWidth: 80; text: "Media"; size: 11; scheme: root.scheme }
            TaldoLabel { Layout.preferredWidth: 80; text: "Cumpl."; size: 11; scheme: root.scheme }
            TaldoLabel { Layout.preferredWidth: 140; text: ""; size: 11; scheme: root.scheme }
        }
        // The rows in a column, not the card's layout: they come and go with
        // the ride shown. Each row's margins of 4 above and below lie
        // around the column and in its spacing.
        Column {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: children.length > 1
            spacing: (parent ? parent.spacing : 0) + 8
            Repeater {
                model: root.rows
                RowLayout {
                    required property var modelData
                    readonly property color band: root.scheme === Design.Dark ? modelData.darkColor : modelData.lightColor
                    width: parent ? parent.width : 0
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        BodyText { text: modelData.title; size: 13; ink: "ink-000"; scheme: root.scheme }
                        BodyText {
                            visible: modelData.label !== undefined
                            text: modelData.label !== undefined ? modelData.label : ""
                            size: 11
                            ink: "ink-200"
                            scheme: root.scheme
                        }
                    }
                    Text { Accessible.name: text; Layout.preferredWidth: 120; text: modelData.target; font: Design.mono(13, Font.Normal); color: Design.color("ink-000", root.scheme) }
                    Text { Accessible.name: text; Layout.preferredWidth: 80; text: modelData.mean; font: Design.mono(13, Font.Normal); color: Design.color("ink-000", root.scheme) }
                    Text { Accessible.name: text; Layout.preferredWidth: 80; text: modelData.compliance; font: Design.mono(13, Font.Normal); color: parent.band }
                    Item {
                        Layout.preferredWidth: 140
                        Layout.preferredHeight: 10
                        Accessible.name: modelData.accessibleName
                        Rectangle { anchors.fill: parent; radius: 2; color: Design.color("bg-200", root.scheme) }
                        Rectangle { width: parent.width * modelData.fill; height: parent.height; radius: 2; color: parent.parent.band }
                        Rectangle { x: parent.width * modelData.mark; width: 1; height: parent.height; color: Design.color("ink-200", root.scheme) }
                    }
                }
            }
        }
    }
}
