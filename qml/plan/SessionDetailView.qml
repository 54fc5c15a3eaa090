import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The detail pane of one planned session: header, block chart, estimate,
// thresholds, notes, steps and actions, then the last action's outcome.
Card {
    id: root

    required property PlanModel plan
    required property string itemId
    readonly property alias detail: detail

    // The pane takes the size its row gives it and scrolls its content: its
    // size must not follow the content, which follows the pane.
    implicitWidth: 380
    implicitHeight: 320

    SessionDetailModel {
        id: detail
        app: AppModel
        plan: root.plan
        itemId: root.itemId
        Component.onCompleted: start()
    }

    // What a press on the actions brings, the delete confirmation or an
    // outcome, comes below them, where the pane may be scrolled to its end:
    // it is brought into view.
    readonly property bool confirming: detail.confirmDelete
    onConfirmingChanged: if (confirming) Qt.callLater(root.revealConfirmation)
    Connections {
        target: detail
        function onTold() { Qt.callLater(root.revealOutcome) }
    }
    function revealConfirmation() { ScrollIntoView.reveal(cancelDelete) }
    function revealOutcome() { ScrollIntoView.reveal(outcome) }

    // The whole height inside the card's border, as a page takes the
    // window's: the column scrolls through the card's padding, and scrolled
    // to either end keeps that padding between its first or last row and
    // the border, so the last row is never left on the scroll area's edge.
    VerticalScrollView {
        id: scroll
        objectName: "detailScroll"
        readonly property real inset: Design.cardPadding - Design.strokeWidth
        y: -inset
        width: parent.width
        height: root.height - 2 * Design.strokeWidth
        contentHeight: column.implicitHeight + 2 * inset
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        clip: true

        ColumnLayout {
            id: column
            y: scroll.inset
            // Clear of the scroll bar, which is always shown.
            width: scroll.availableWidth - 12
            spacing: 16

            // Header
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    TaldoLabel {
                        objectName: "detailDay"
                        text: detail.dayLabel
                        size: 11
                        scheme: root.scheme
                    }
                    Item { Layout.fillWidth: true }
                    LinkButton {
                        objectName: "closeDetail"
                        title: "Cerrar"
                        scheme: root.scheme
                        onClicked: detail.close()
                    }
                }
                Text {
                    Accessible.name: text
                    objectName: "detailTitle"
                    Layout.fillWidth: true
                    text: detail.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Design.display(22, Font.DemiBold)
                    color: Design.color("ink-000", root.scheme)
                }
                RowLayout {
                    spacing: 4
                    // A row, not the layout, holds what the list makes: its items
                    // come and go with the data.
                    Row {
                        visible: children.length > 1
                        spacing: parent ? parent.spacing : 0
                        Repeater {
                            model: detail.chips
                            Chip {
                                required property var modelData
                                text: modelData.text
                                tone: modelData.tone
                                size: 11
                                scheme: root.scheme
                            }
                        }
                    }
                    Spinner {
                        objectName: "detailLoading"
                        visible: detail.loading
                        running: visible
                        scheme: root.scheme
                    }
                }
                BodyText {
                    visible: detail.planLine !== ""
                    text: detail.planLine
                    size: 12
                    ink: "ink-200"
                    scheme: root.scheme
                }
            }

            // Blocks
            WorkoutBlocksView {
                objectName: "detailBlocks"
                visible: detail.hasChart
                blocks: detail.blocks
                chartHeight: 120
                scheme: root.scheme
            }
            BodyText {
                objectName: "blocksNote"
                visible: detail.blocksNote !== ""
                text: detail.blocksNote
                size: 13
                ink: "ink-200"
                scheme: root.scheme
            }

            // Estimate
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                TaldoLabel {
                    text: "Estimación"
                    size: 11
                    scheme: root.scheme
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    StatTile {
                        objectName: "durationTile"
                        label: "Duración"
                        value: detail.duration
                        size: 18
                        scheme: root.scheme
                    }
                    StatTile {
                        objectName: "tssTile"
                        label: "TSS"
                        value: detail.tss
                        size: 18
                        scheme: root.scheme
                    }
                    StatTile {
                        objectName: "intensityTile"
                        label: "IF"
                        value: detail.intensity
                        size: 18
                        scheme: root.scheme
                    }
                }
                BulletList {
                    visible: detail.hasSession && detail.estimateLines.length > 0
                    lines: detail.estimateLines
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
                        model: detail.missingInputs
                        BodyText {
                            required property string modelData
                            width: parent ? parent.width : 0
                            text: modelData
                            size: 12
                            ink: "villarrica"
                            scheme: root.scheme
                        }
                    }
                }
            }

            // Thresholds
            ColumnLayout {
                Layout.fillWidth: true
                visible: detail.thresholds.length > 0
                spacing: 6
                TaldoLabel {
                    text: "Umbrales que usará"
                    size: 11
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
                        model: detail.thresholds
                        RowLayout {
                            required property var modelData
                            width: parent ? parent.width : 0
                            Text {
                                Accessible.name: text
                                text: modelData.metric
                                textFormat: Text.PlainText
                                font: Design.mono(12, Font.Normal)
                                color: Design.color("ink-100", root.scheme)
                            }
                            Item { Layout.fillWidth: true }
                            Text {
                                Accessible.name: text
                                text: modelData.value
                                textFormat: Text.PlainText
                                font: Design.mono(13, Font.Normal)
                                color: Design.color("ink-000", root.scheme)
                            }
                            BodyText {
                                Layout.fillWidth: false
                                text: modelData.detail
                                size: 11
                                ink: "ink-200"
                                scheme: root.scheme
                            }
                        }
                    }
                }
            }
            BodyText {
                objectName: "missingThreshold"
                visible: detail.missingThreshold !== ""
                text: detail.missingThreshold
                size: 13
                ink: "villarrica"
                scheme: root.scheme
            }

            // Notes
            ColumnLayout {
                Layout.fillWidth: true
                visible: detail.notes !== ""
                spacing: 6
                TaldoLabel {
                    text: "Notas"
                    size: 11
                    scheme: root.scheme
                }
                BodyText {
                    text: detail.notes
                    size: 13
                    scheme: root.scheme
                }
            }

            // Steps
            ColumnLayout {
                Layout.fillWidth: true
                visible: detail.steps.length > 0
                spacing: 4
                TaldoLabel {
                    text: "Pasos"
                    size: 11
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
                        model: detail.steps
                        RowLayout {
                            required property var modelData
                            width: parent ? parent.width : 0
                            BodyText {
                                text: modelData.title
                                size: 13
                                ink: "ink-000"
                                scheme: root.scheme
                            }
                            Text {
                                Accessible.name: text
                                text: modelData.label
                                textFormat: Text.PlainText
                                font: Design.mono(12, Font.Normal)
                                color: Design.color("ink-100", root.scheme)
                            }
                        }
                    }
                }
            }

            // Actions
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                PrimaryButton {
                    objectName: "train"
                    title: "Entrenar"
                    enabled: detail.trainEnabled
                    scheme: root.scheme
                    onClicked: detail.startTraining()
                }
                RowLayout {
                    spacing: 12
                    LinkButton {
                        objectName: "saveToLibrary"
                        title: "Guardar en biblioteca"
                        enabled: detail.saveEnabled
                        scheme: root.scheme
                        onClicked: detail.startSaving()
                    }
                    LinkButton {
                        objectName: "edit"
                        visible: detail.editable
                        title: "Editar"
                        scheme: root.scheme
                        onClicked: {
                            detail.editing = true
                            sheet.open()
                        }
                    }
                    LinkButton {
                        objectName: "delete"
                        visible: detail.editable
                        title: "Eliminar"
                        scheme: root.scheme
                        onClicked: detail.confirmDelete = true
                    }
                }
                Banner {
                    objectName: "deleteBanner"
                    visible: detail.confirmDelete
                    text: "¿Eliminar esta sesión de tu plan? Se borrará en TALDO al sincronizar."
                    tone: Design.Bad
                    size: 14
                    scheme: root.scheme
                    action: ({ title: "Eliminar", run: () => detail.startRemoving() })
                }
                LinkButton {
                    id: cancelDelete
                    objectName: "cancelDelete"
                    visible: detail.confirmDelete
                    title: "Cancelar"
                    scheme: root.scheme
                    onClicked: detail.confirmDelete = false
                }
            }

            BodyText {
                id: outcome
                objectName: "detailMessage"
                visible: detail.message !== ""
                text: detail.message
                size: 13
                ink: detail.messageIsError ? "villarrica" : "good"
                scheme: root.scheme
            }
        }
    }

    EditPlannedSheet {
        id: sheet
        detail: detail
        scheme: root.scheme
    }
}
