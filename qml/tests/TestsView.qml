import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The tests catalogue: threshold tests, the QV-7 battery and the heart-rate
// calibration, in a grid of columns at least 340 wide.
VerticalScrollView {
    id: root

    property alias screen: tests
    property int scheme: Design.scheme
    readonly property var grid: tests.grid(availableWidth)

    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    TestsScreen {
        id: tests
        app: AppModel
    }
    Component.onCompleted: tests.shown()
    Component.onDestruction: tests.hidden()

    ColumnLayout {
        width: root.availableWidth
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            // A row, not the layout: the chips come and go with the data.
            Row {
                visible: children.length > 1
                spacing: parent ? parent.spacing : 0
                Repeater {
                    model: tests.freshness
                    Chip { required property var modelData; text: modelData.text; tone: modelData.tone; size: 11; scheme: root.scheme }
                }
            }
            BodyText {
                objectName: "hint"
                Layout.fillWidth: false
                visible: tests.hint !== undefined
                text: tests.hint !== undefined ? tests.hint : ""
                size: 12
                ink: "ink-200"
                scheme: root.scheme
            }
            Item { Layout.fillWidth: true }
        }
        Banner {
            visible: tests.message !== undefined
            text: tests.message !== undefined ? tests.message : ""
            tone: tests.messageTone
            size: 14
            scheme: root.scheme
            action: ({ title: "Cerrar", run: function () { tests.closeMessage() } })
        }
        // A grid, not a layout, of cells of one width, top-aligned: the
        // catalogue's cards come and go with the data.
        Grid {
            objectName: "grid"
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            columns: root.grid.columns
            columnSpacing: 16
            rowSpacing: 16

            Repeater {
                model: tests.testCards
                TestCard {
                    required property var modelData
                    width: root.grid.cellWidth
                    card: modelData
                    scheme: root.scheme
                    onSchedule: tests.openSchedule(modelData.id)
                    onDoNow: tests.doNow(modelData.id)
                }
            }
            MetabolicTestCard {
                visible: tests.metabolicCard.shown
                width: root.grid.cellWidth
                card: tests.metabolicCard.shown ? tests.metabolicCard
                                                : ({ visits: [], planned: [], standardize: [], safety: [], acceptance: [] })
                scheme: root.scheme
                onSchedule: tests.openScheduleMetabolic()
                onDoVisit: function (id) { tests.doVisit(id) }
            }
            Card {
                objectName: "hrCalibration"
                width: root.grid.cellWidth
                scheme: root.scheme
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    TestTitleRow {
                        title: "Calibración HR 4 × 5'"
                        chips: [{ text: "test", tone: Design.Accent }, { text: "local", tone: Design.Neutral }]
                        scheme: root.scheme
                    }
                    BodyText {
                        text: "Mide la respuesta de tu frecuencia cardiaca a la potencia: 4 escalones de 5 minutos al 40, 55, 70 y 85 % de tu CP provisional (o del FTP sin CP)."
                        size: 13
                        ink: "ink-100"
                        scheme: root.scheme
                    }
                    BodyText {
                        text: "Vive en Biblioteca con la etiqueta «test». La sesión se guarda como entrenamiento; el cálculo automático de zonas de FC llega en una próxima versión."
                        size: 13
                        ink: "ink-200"
                        scheme: root.scheme
                    }
                    LinkButton { title: "Ir a Biblioteca"; scheme: root.scheme; onClicked: tests.goLibrary() }
                }
            }
        }
        BodyText {
            visible: tests.emptyCatalogue
            text: "El catálogo de tests llega de TALDO. Conéctate con tu cuenta para descargarlo una vez; después funciona sin conexión."
            size: 14
            ink: "ink-100"
            scheme: root.scheme
        }
    }

    Sheet {
        objectName: "sheet"
        visible: tests.scheduling
        padding: 0
        scheme: root.scheme
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: if (tests.scheduling) tests.closeSheet()
        contentItem: ScheduleTestSheet {
            target: tests.sheet
            today: tests.today
            scheme: root.scheme
            onCancel: tests.closeSheet()
            onSchedule: function (day) { tests.scheduleOn(day) }
        }
    }
}
