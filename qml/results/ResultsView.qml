import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The results screen: the history of finished rides, or one ride's detail.
VerticalScrollView {
    id: root

    property alias screen: results
    property int scheme: Design.scheme

    // The page's 32-point margin above and below its column is scrolled too.
    contentHeight: page.implicitHeight + 64
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    ResultsScreen {
        id: results
        app: AppModel
    }
    Component.onCompleted: results.shown()
    Component.onDestruction: results.hidden()

    ColumnLayout {
        id: page
        x: 32
        y: 32
        width: root.availableWidth - 64
        spacing: 20

        // ---- history ----
        ColumnLayout {
            visible: !results.showsDetail
            Layout.fillWidth: true
            spacing: 16
            TaldoHeading { text: "Resultados"; size: 32; scheme: root.scheme }
            Card {
                objectName: "emptyCard"
                visible: results.emptyShown
                Layout.maximumWidth: 560
                scheme: root.scheme
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    BodyText {
                        text: "Todavía no hay sesiones grabadas en este equipo."
                        size: 15
                        scheme: root.scheme
                    }
                    PrimaryButton { title: "Ir a Entrenar"; scheme: root.scheme; onClicked: results.goTrain() }
                }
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
                    model: results.showsDetail ? [] : results.historyRows
                    HistoryRow {
                        width: parent ? parent.width : 0
                        required property var modelData
                        row: modelData
                        scheme: root.scheme
                        onClicked: results.select(modelData.id)
                    }
                }
            }
        }

        // ---- detail ----
        ColumnLayout {
            visible: results.showsDetail
            Layout.fillWidth: true
            spacing: 20

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                LinkButton { title: "‹ Historial"; scheme: root.scheme; onClicked: results.back() }
                TaldoHeading { Layout.fillWidth: true; text: results.header.title || ""; size: 28; scheme: root.scheme }
                BodyText {
                    visible: results.header.provenance !== undefined
                    text: results.header.provenance !== undefined ? results.header.provenance : ""
                    size: 13
                    ink: "ink-200"
                    scheme: root.scheme
                }
                RowLayout {
                    spacing: 8
                    BodyText { Layout.fillWidth: false; text: results.header.start || ""; size: 13; ink: "ink-200"; scheme: root.scheme }
                    ChipRow { chips: results.header.chips || []; scheme: root.scheme }
                }
            }
            Card {
                scheme: root.scheme
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    TaldoLabel { text: "Resumen local"; size: 11; scheme: root.scheme }
                    TileRow { tiles: results.summaryCard.tiles || []; scheme: root.scheme }
                    TextLines { lines: results.summaryCard.lines || []; scheme: root.scheme }
                }
            }
            ResultsUploadCard { card: results.uploadCard; screen: results; scheme: root.scheme; visible: results.showsDetail }
            IntervalComplianceView {
                visible: results.complianceRows.length > 0
                rows: results.complianceRows
                scheme: root.scheme
            }
            Card {
                visible: results.zoneRows.length > 0
                scheme: root.scheme
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    TaldoLabel { text: "Tiempo en zonas"; size: 11; scheme: root.scheme }
                    // A column, not the layout, holds what the list makes: its items
                    // come and go with the data. It takes the cell's width itself: a
                    // layout sizing it from its items, which take its width, gives it none.
                    Column {
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        visible: children.length > 1
                        spacing: parent ? parent.spacing : 0
                        Repeater {
                            model: results.zoneRows
                            RowLayout {
                                required property var modelData
                                width: parent ? parent.width : 0
                                spacing: 10
                                Text {
                                    Accessible.name: text
                                    Layout.preferredWidth: 60
                                    text: modelData.name
                                    elide: Text.ElideRight
                                    font: Design.mono(12, Font.Normal)
                                    color: Design.color("ink-100", root.scheme)
                                }
                                Item {
                                    id: area
                                    Layout.fillWidth: true
                                    width: parent ? parent.width : 0
                                    Layout.preferredHeight: 12
                                    Rectangle {
                                        // Read again as the view is torn down, when the screen is gone.
                                        width: results ? results.zoneBarWidth(modelData.fraction, area.width) : 0
                                        height: parent.height
                                        radius: 2
                                        color: root.scheme === Design.Dark ? modelData.darkColor : modelData.lightColor
                                    }
                                }
                                Text {
                                    Accessible.name: text
                                    Layout.preferredWidth: 70
                                    horizontalAlignment: Text.AlignRight
                                    text: modelData.time
                                    font: Design.mono(12, Font.Normal)
                                    color: Design.color("ink-000", root.scheme)
                                }
                            }
                        }
                    }
                }
            }
            LapsView { visible: results.showsDetail; ride: results.laps.laps ? results.laps : ({ laps: [], pauses: [], changes: [] }); scheme: root.scheme }
            RemoteSummaryView { visible: results.platform.shown; platform: results.platform; scheme: root.scheme }
            FuelView { visible: results.platform.shown; platform: results.platform; scheme: root.scheme }
            TestResultView { visible: results.testResult.shown; screen: results; scheme: root.scheme }
            MetabolicTrialView { visible: results.metabolicTrial.shown; screen: results; scheme: root.scheme }
        }
    }
}
