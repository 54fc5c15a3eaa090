import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// "Principal": the primary power and heart-rate sources, or automatic.
// Shows nothing when neither metric has two sources to choose from.
ColumnLayout {
    id: panel

    property DevicesViewState view
    readonly property var texts: view ? view.texts : ({})
    property int scheme: Design.scheme

    visible: view.powerGroup.length > 0 || view.hrGroup.length > 0
    spacing: 8

    TaldoLabel { text: panel.texts.primaryTitle; size: 11; scheme: panel.scheme }
    Card {
        scheme: panel.scheme
        ColumnLayout {
            width: parent.width
            spacing: 16

            // The groups in a column of their own: the layout sees the
            // column, never the groups its list makes and drops.
            Column {
                spacing: 16
                Repeater {
                    model: [
                        { metric: "power", title: panel.texts.powerTitle, rule: panel.texts.powerRule,
                          slots: panel.view.powerGroup, selected: panel.view.primaryPower },
                        { metric: "hr", title: panel.texts.hrTitle, rule: panel.texts.hrRule,
                          slots: panel.view.hrGroup, selected: panel.view.primaryHR }
                    ]
                    ColumnLayout {
                        id: group
                        required property var modelData
                        objectName: "primary-" + modelData.metric
                        visible: modelData.slots.length > 0
                        spacing: 6
                        Text {
                            Accessible.name: text
                            text: group.modelData.title
                            font: Design.text(14, Font.Medium)
                            color: Design.color("ink-000", panel.scheme)
                        }
                        Column {
                            Accessible.name: group.modelData.title
                            Repeater {
                                model: [{ slot: "", label: panel.texts.automatic }].concat(group.modelData.slots)
                                RadioButton {
                                    id: option
                                    objectName: "option-" + group.modelData.metric + "-" + (modelData.slot || "auto")
                                    text: modelData.label
                                    // The style's own label keeps one colour in both schemes.
                                    contentItem: Text {
                                        leftPadding: option.indicator.width + option.spacing
                                        text: option.text
                                        textFormat: Text.PlainText
                                        verticalAlignment: Text.AlignVCenter
                                        font: Design.text(14, Font.Normal)
                                        color: Design.color("ink-000", panel.scheme)
                                    }
                                    checked: group.modelData.selected === modelData.slot
                                    onClicked: panel.view.setPrimary(group.modelData.metric, modelData.slot)
                                }
                            }
                        }
                        Text {
                            Accessible.name: text
                            text: group.modelData.rule
                            font: Design.text(12, Font.Normal)
                            color: Design.color("ink-200", panel.scheme)
                        }
                    }
                }
            }
            Text {
                Accessible.name: text
                Layout.fillWidth: true
                text: panel.texts.closing
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Design.text(13, Font.Normal)
                color: Design.color("ink-100", panel.scheme)
            }
        }
    }
}
