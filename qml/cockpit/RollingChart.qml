import QtQuick
import Taldo.Design
import Taldo.App

// The last ten minutes: the legend row over the painted plot, in a panel.
Rectangle {
    id: root

    property var points           // std::vector<ChartPoint> from the cockpit
    property var legend: []
    property string chartName
    property real legendSize: 11
    readonly property real inset: Math.max(0.5 * legendSize, 6)
    // The least height at which it still reads: its legend row over a plot
    // as tall again.
    readonly property real leastHeight: 2 * root.inset + 2 * legendRow.height

    radius: 8
    color: Design.color("bg-100", Design.scheme)
    clip: true
    Accessible.role: Accessible.Graphic
    Accessible.name: chartName

    Row {
        id: legendRow
        x: root.inset
        y: root.inset
        height: 1.3 * root.legendSize
        spacing: 12
        Repeater {
            model: root.legend
            Row {
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.legendSize
                    height: Math.max(2, Math.round(0.2 * root.legendSize))
                    color: modelData.color
                }
                Text {
                    Accessible.ignored: true
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    font: Design.mono(root.legendSize, Font.Normal)
                    color: Design.color("ink-100", Design.scheme)
                }
            }
        }
        Text {
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            text: "10 MIN"
            font: Design.mono(root.legendSize, Font.Normal)
            color: Design.color("ink-200", Design.scheme)
        }
    }
    RollingChartItem {
        objectName: "chartPlot"
        anchors.top: legendRow.bottom
        anchors.topMargin: root.inset
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        points: root.points
        scheme: Design.scheme
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Design.color("line-100", Design.scheme)
    }
}
