import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The cockpit of a running ride in its padded, sized frame: header, banners,
// notice, the tile grid under the countdown, strip, chart, profile, the
// finish question, the control bar and the keys' hint, every size from the
// ride screen's layout. Keys reach the ride through the screen's monitor, or
// through this item's own handler until the window has been reported.
//
// What commands the ride stays in view whatever else the window shows (the
// app's banner, the finish question, a header on two lines): the header,
// the banners, the question, the control bar and the hint keep their whole
// height, and the figures between them give way: the chart gives up its
// height first, then steps aside; past that the figures scroll in their own
// area. The column is laid out from the top: what room is left over stays
// below the hint.
Item {
    id: root

    property var view              // WorkoutViewState
    property int scheme: Design.scheme
    readonly property var layoutValues: view.layout
    readonly property var cockpit: view.cockpit
    readonly property real spacing: layoutValues.spacing
    readonly property real cellWidth: (figures.width - 3 * spacing) / 4

    onWidthChanged: view.frameSize = Qt.size(width, height)
    onHeightChanged: view.frameSize = Qt.size(width, height)
    Component.onCompleted: {
        view.frameSize = Qt.size(width, height)
        body.forceActiveFocus()
    }
    Binding { target: root.cockpit; property: "scheme"; value: root.scheme }
    // The settings popover takes the keyboard while open; closed, the keys
    // are the ride's again.
    Connections {
        target: root.view
        function onShowSettingsChanged() {
            if (!root.view.showSettings)
                body.forceActiveFocus()
        }
    }

    FocusScope {
        id: body
        objectName: "cockpitBody"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => { event.accepted = root.view.keyPressed(event.key, event.text, event.modifiers, event.isAutoRepeat) }

        WindowAccessor { onWindowReported: (window) => root.view.setRideWindow(window) }

        Column {
            id: column
            x: root.view.padding
            y: root.view.padding
            width: root.width - 2 * root.view.padding
            spacing: root.spacing

            RideHeader {
                id: header
                width: column.width
                view: root.view
                scheme: root.scheme
                onHeightChanged: root.reportHeights()
            }

            Column {
                id: banners
                objectName: "banners"
                width: column.width
                visible: root.view.banners.length > 0
                spacing: root.spacing
                onHeightChanged: root.reportHeights()
                onVisibleChanged: root.reportHeights()
                Repeater {
                    model: root.view.banners
                    Banner {
                        required property var modelData
                        required property int index
                        width: banners.width
                        text: modelData.text
                        tone: modelData.tone
                        size: root.layoutValues.label
                        scheme: root.scheme
                        action: modelData.action ? { title: modelData.action, run: () => root.view.bannerAction(index) } : null
                    }
                }
            }

            // The figures: every height from the layout but the chart's,
            // which takes what the others leave, up to its ideal, and steps
            // aside when that is less than it needs to be read. What still
            // does not fit scrolls; what is left over stays below the hint,
            // as the column is laid out from the top.
            Flickable {
                id: middle
                objectName: "figures"
                // The frame's height less everything around the figures, each with its gap.
                readonly property real room: root.height - 2 * root.view.padding - header.height - root.spacing
                                             - (banners.visible ? banners.height + root.spacing : 0)
                                             - (confirm.visible ? confirm.height + root.spacing : 0)
                                             - controls.height - root.spacing - legend.height - root.spacing
                // Every figure's height but the chart's, with their gaps, in
                // whole pixels, as the figures' layout counts them.
                readonly property real others: Math.ceil(notice.implicitHeight) + Math.ceil(grid.Layout.preferredHeight)
                                               + Math.ceil(root.layoutValues.strip)
                                               + Math.ceil(root.layoutValues.profile) + 3 * root.spacing
                readonly property real chartRoom: Math.floor(room) - others - root.spacing
                width: column.width
                height: Math.max(0, Math.min(contentHeight, room))
                clip: true
                contentWidth: width
                contentHeight: figures.implicitHeight
                interactive: contentHeight > height + 0.5
                boundsBehavior: Flickable.StopAtBounds
                // Shown while it scrolls: the figures below the edge are there to be reached.
                ScrollBar.vertical: ScrollBar { policy: middle.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

                ColumnLayout {
                    id: figures
                    width: middle.width
                    spacing: root.spacing

                    NoticeLine { id: notice; Layout.fillWidth: true; face: root.cockpit.notice }

                    Item {
                        id: grid
                        objectName: "grid"
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.layoutValues.row1 + root.spacing + root.layoutValues.row2
                        PowerTile {
                            x: 0; y: 0
                            width: 2 * root.cellWidth + root.spacing
                            height: root.layoutValues.row1
                            tile: root.cockpit.power
                            onTapped: root.cockpit.tap(0)
                        }
                        TargetTile {
                            objectName: "targetTile"
                            x: 2 * (root.cellWidth + root.spacing); y: 0
                            width: root.cellWidth; height: root.layoutValues.row1
                            tile: root.cockpit.target
                        }
                        MetricTile {
                            objectName: "cadenceTile"
                            x: 3 * (root.cellWidth + root.spacing); y: 0
                            width: root.cellWidth; height: root.layoutValues.row1
                            tile: root.cockpit.tiles[0]
                            infoShown: root.view.cadenceInfoOpen
                            onInfoShownEdited: (shown) => root.view.cadenceInfoOpen = shown
                            onTapped: root.cockpit.tap(1)
                        }
                        StepTile {
                            objectName: "stepTile"
                            x: 0; y: root.layoutValues.row1 + root.spacing
                            width: root.cellWidth; height: root.layoutValues.row2
                            tile: root.cockpit.step
                        }
                        MetricTile {
                            objectName: "hrTile"
                            x: root.cellWidth + root.spacing; y: root.layoutValues.row1 + root.spacing
                            width: root.cellWidth; height: root.layoutValues.row2
                            tile: root.cockpit.tiles[1]
                            band: Component { ZoneBand { face: root.view.hrBand } }
                            onTapped: root.cockpit.tap(2)
                        }
                        Repeater {
                            model: [2, 3]
                            MetricTile {
                                required property int modelData
                                required property int index
                                x: (index + 2) * (root.cellWidth + root.spacing); y: root.layoutValues.row1 + root.spacing
                                width: root.cellWidth; height: root.layoutValues.row2
                                tile: root.cockpit.tiles[modelData]
                            }
                        }
                        CountdownOverlay {
                            anchors.centerIn: parent
                            width: Math.min(parent.width, 700)
                            height: parent.height
                            face: root.cockpit.countdown
                        }
                    }

                    MetricStrip {
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.layoutValues.strip
                        metrics: root.cockpit.strip
                        size: root.cockpit.small
                        labelSize: root.cockpit.labelSize
                        noteSize: root.cockpit.noteSize
                    }
                    RollingChart {
                        id: chart
                        objectName: "chart"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.floor(Math.min(root.layoutValues.chart,
                                                                    Math.max(middle.chartRoom, leastHeight)))
                        visible: middle.chartRoom >= leastHeight
                        points: root.cockpit.history
                        legend: root.cockpit.legend
                        chartName: root.cockpit.chartName
                        legendSize: root.layoutValues.note
                    }
                    ProfileBar {
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.layoutValues.profile
                        profile: root.cockpit.profile
                        hasSteps: root.cockpit.hasSteps
                        noteSize: root.layoutValues.note
                    }
                }
            }
            Loader {
                id: confirm
                objectName: "confirmBar"
                width: column.width
                active: root.view.confirm !== 0
                visible: active
                sourceComponent: ConfirmBar { view: root.view; scheme: root.scheme }
                onHeightChanged: root.reportHeights()
                onActiveChanged: {
                    root.reportHeights()
                    root.questionFocus()
                }
            }
            ControlsBar { id: controls; width: column.width; view: root.view; scheme: root.scheme }
            Text {
                Accessible.name: text
                id: legend
                objectName: "legend"
                width: column.width
                text: root.view.legend
                textFormat: Text.PlainText
                font.family: Design.mono(root.layoutValues.legend, Font.Normal).family
                font.pixelSize: root.layoutValues.legend
                font.letterSpacing: 0.08 * root.layoutValues.legend
                color: Design.color("ink-200", root.scheme)
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.max(1, Math.floor(0.6 * root.layoutValues.legend))
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    // The question takes the keyboard while it shows and gives it back,
    // answered by going on riding (or by Escape), to where it was: the
    // control it was opened from, else the cockpit's keys.
    property Item focusBeforeQuestion: null
    property bool focusRingBeforeQuestion: true
    function questionFocus() {
        if (confirm.active && confirm.item) {
            const before = Window.activeFocusItem
            root.focusBeforeQuestion = before
            // A question opened by a click shows no ring on its answer.
            root.focusRingBeforeQuestion = !(before && before.focusReason === Qt.MouseFocusReason)
            confirm.item.ringShown = root.focusRingBeforeQuestion
            confirm.item.focusFirstAnswer()
            return
        }
        const back = root.focusBeforeQuestion
        root.focusBeforeQuestion = null
        // The answer that had the keyboard goes after this pass: it gives up
        // its focus now, or the cockpit's scope would hand it back to it.
        const answer = Window.activeFocusItem
        if (answer)
            answer.focus = false
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(root.focusRingBeforeQuestion ? Qt.TabFocusReason : Qt.OtherFocusReason)
        else
            body.forceActiveFocus()
    }

    // The heights reach the layout after the current polish: a new layout
    // resizes the banners, the question and the header, and answering
    // inside the same pass would make the column lay itself out again and
    // again.
    function reportHeights() { Qt.callLater(root.sendHeights) }
    function sendHeights() {
        view.bannersHeight = banners.visible ? banners.height + spacing : 0
        view.confirmHeight = confirm.active && confirm.item ? confirm.height + spacing : 0
        view.headerHeight = header.height
    }
    Component.onDestruction: {
        view.bannersHeight = 0
        view.confirmHeight = 0
        view.headerHeight = 0
    }
}
