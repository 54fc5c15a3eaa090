import QtQuick
import QtQuick.Controls
import Taldo.Design
import Taldo.App

// One framed row of secondary figures in the first layout variant that
// fits the strip's width; at most one info popover open.
Rectangle {
    id: root

    property var metrics          // std::vector<StripMetric> from the cockpit
    property real size: 16
    property real labelSize: 11
    property real noteSize: 11
    readonly property alias state_: strip

    radius: 8
    color: Design.color("bg-100", Design.scheme)
    border.width: 1
    border.color: Design.color("line-100", Design.scheme)

    MetricStripModel {
        id: strip
        objectName: "stripModel"
        metrics: root.metrics
        size: root.size
        labelSize: root.labelSize
        noteSize: root.noteSize
        availableWidth: root.width
        scheme: Design.scheme
    }

    Row {
        id: row
        anchors.fill: parent
        readonly property real share: strip.cells.length > 0
            ? Math.max(0, (width - cellsWidth()) / strip.cells.length) : 0
        function cellsWidth() {
            var w = 0
            for (var i = 0; i < repeater.count; ++i)
                if (repeater.itemAt(i)) w += repeater.itemAt(i).cellWidth
            return w
        }
        Repeater {
            id: repeater
            model: strip.cells
            Item {
                id: cellRoot
                readonly property real cellWidth: cell.implicitWidth + 2 * modelData.padding + (index > 0 ? 1 : 0)
                width: cellWidth + row.share
                height: row.height
                Rectangle {
                    visible: index > 0
                    width: 1
                    y: 8
                    height: parent.height - 16
                    color: Design.color("line-100", Design.scheme)
                }
                Row {
                    id: cell
                    x: (index > 0 ? 1 : 0) + modelData.padding
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0.8 * modelData.padding
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.accessibleName
                    Accessible.onPressAction: if (modelData.hasInfo) strip.setInfoShown(index, true)
                    Row {
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        TaldoLabel { Accessible.ignored: true; text: modelData.label; size: modelData.labelSize }
                        InfoButton {
                            objectName: "stripInfo" + index
                            visible: modelData.hasInfo
                            size: modelData.labelSize
                            lines: modelData.info
                            shown: strip.infoOpen === index
                            onShownEdited: (shown) => strip.setInfoShown(index, shown)
                        }
                    }
                    MonoValue {
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        value: modelData.figure.value
                        unit: modelData.figure.unit
                        size: modelData.figure.size
                        color: modelData.figure.color
                        unitRatio: modelData.figure.unitRatio
                    }
                    Text {
                        Accessible.ignored: true
                        visible: modelData.detail.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.detail
                        maximumLineCount: 1
                        font: Design.mono(modelData.detailSize, Font.Normal)
                        color: Design.color("ink-200", Design.scheme)
                    }
                }
                // Hover alone: a click on the cell is no command.
                MouseArea {
                    anchors.fill: parent
                    z: -1
                    acceptedButtons: Qt.NoButton
                    hoverEnabled: modelData.toolTip.length > 0
                    ToolTip.visible: containsMouse
                    ToolTip.text: modelData.toolTip
                }
            }
        }
    }
}
