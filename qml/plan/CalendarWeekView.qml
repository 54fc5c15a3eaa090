import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The shown week: seven day columns with the planned sessions' cards (a tap
// selects one for the detail pane), the rides without a plan and the rest
// days, under a title with paging and the week's totals when known.
ColumnLayout {
    id: root

    required property PlanModel plan
    property int scheme: Design.scheme

    spacing: 10

    CalendarWeekModel {
        id: week
        plan: root.plan
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        TaldoLabel {
            objectName: "weekTitle"
            text: week.title
            size: 11
            scheme: root.scheme
        }
        Item { Layout.fillWidth: true }
        LinkButton {
            objectName: "previousWeek"
            title: "‹ Anterior"
            scheme: root.scheme
            onClicked: week.moveWeek(-1)
        }
        LinkButton {
            objectName: "thisWeek"
            title: "Hoy"
            scheme: root.scheme
            onClicked: week.goToday()
        }
        LinkButton {
            objectName: "nextWeek"
            title: "Siguiente ›"
            scheme: root.scheme
            onClicked: week.moveWeek(1)
        }
    }

    RowLayout {
        objectName: "weekSummary"
        visible: week.summary !== undefined && week.summary !== null
        Layout.fillWidth: true
        spacing: 12
        BodyText {
            Layout.fillWidth: false
            text: parent.visible ? week.summary.sessions : ""
            size: 13
            scheme: root.scheme
        }
        BodyText {
            Layout.fillWidth: false
            text: parent.visible ? week.summary.time : ""
            size: 13
            scheme: root.scheme
        }
        Chip {
            objectName: "complianceChip"
            text: parent.visible ? week.summary.compliance.text : ""
            tone: parent.visible ? week.summary.compliance.tone : Design.Neutral
            size: 11
            scheme: root.scheme
        }
        Item { Layout.fillWidth: true }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: week.columns
            Rectangle {
                id: column
                required property var modelData
                objectName: "day-" + modelData.day
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignTop
                Layout.preferredHeight: Math.max(140, cards.implicitHeight + 16)
                radius: 8
                clip: true
                color: Design.color("bg-100", root.scheme)
                border.color: Design.color(modelData.border, root.scheme)
                border.width: 1

                ColumnLayout {
                    id: cards
                    x: 8
                    y: 8
                    width: column.width - 16
                    spacing: 6

                    Text {
                        Layout.fillWidth: true
                        text: column.modelData.date
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        font: Design.mono(11, column.modelData.isToday ? Font.DemiBold : Font.Normal)
                        color: Design.color(column.modelData.dateColor, root.scheme)
                    }

                    Repeater {
                        model: column.modelData.planned
                        Rectangle {
                            id: card
                            required property var modelData
                            objectName: "card-" + modelData.id
                            Layout.fillWidth: true
                            implicitHeight: cardContent.implicitHeight + 12
                            radius: 3
                            clip: true
                            color: Design.color(modelData.fill, root.scheme)

                            ColumnLayout {
                                id: cardContent
                                x: 6
                                y: 6
                                width: card.width - 12
                                spacing: 4
                                Text {
                                    Layout.fillWidth: true
                                    text: card.modelData.title
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    font: Design.text(12, Font.Medium)
                                    color: Design.color("ink-000", root.scheme)
                                }
                                BodyText {
                                    text: card.modelData.detail
                                    size: 11
                                    ink: "ink-200"
                                    scheme: root.scheme
                                }
                                FlowChips {
                                    chips: card.modelData.chips
                                    scheme: root.scheme
                                }
                                Chip {
                                    objectName: "status-" + card.modelData.id
                                    visible: card.modelData.status !== undefined && card.modelData.status !== null
                                    text: visible ? card.modelData.status.text : ""
                                    tone: visible ? card.modelData.status.tone : Design.Neutral
                                    size: 11
                                    scheme: root.scheme
                                }
                            }
                            TapHandler {
                                onTapped: week.select(card.modelData.id)
                            }
                        }
                    }

                    Repeater {
                        model: column.modelData.done
                        Rectangle {
                            id: doneCard
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: doneContent.implicitHeight + 12
                            radius: 3
                            color: "transparent"
                            border.color: Design.color("line-100", root.scheme)
                            border.width: 1
                            ColumnLayout {
                                id: doneContent
                                x: 6
                                y: 6
                                width: doneCard.width - 12
                                spacing: 2
                                BodyText {
                                    text: doneCard.modelData.title
                                    size: 12
                                    scheme: root.scheme
                                }
                                BodyText {
                                    text: doneCard.modelData.detail
                                    size: 11
                                    ink: "ink-200"
                                    scheme: root.scheme
                                }
                            }
                        }
                    }

                    BodyText {
                        visible: column.modelData.empty !== ""
                        text: column.modelData.empty
                        size: 12
                        ink: "ink-200"
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        scheme: root.scheme
                    }
                }
            }
        }
    }
}
