import QtQuick
import Taldo.Design
import Taldo.App

// A whole cockpit laid out at 1280 × 800 over one Cockpit: notice, the three
// main tiles and two metric tiles, the strip, the chart, the profile and the
// countdown overlay. The test hands in `cockpit`, the Cockpit it feeds.
Item {
    id: page

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        NoticeLine {
            objectName: "notice"
            width: parent.width
            face: cockpit.notice
        }
        Row {
            width: parent.width
            height: 220
            spacing: 6
            PowerTile { objectName: "power"; width: (parent.width - 12) / 3; height: parent.height; tile: cockpit.power }
            TargetTile { width: (parent.width - 12) / 3; height: parent.height; tile: cockpit.target }
            StepTile { width: (parent.width - 12) / 3; height: parent.height; tile: cockpit.step }
        }
        Row {
            width: parent.width
            height: 140
            spacing: 6
            Repeater {
                model: cockpit.tiles
                MetricTile {
                    width: (parent.width - 6) / 2
                    height: 140
                    tile: modelData
                }
            }
        }
        MetricStrip {
            objectName: "strip"
            width: parent.width
            height: 48
            metrics: cockpit.strip
            size: cockpit.small
            labelSize: cockpit.labelSize
            noteSize: cockpit.noteSize
        }
        RollingChart {
            objectName: "chart"
            width: parent.width
            height: 160
            points: cockpit.history
            legend: cockpit.legend
            chartName: cockpit.chartName
            legendSize: cockpit.legendSize
        }
        ProfileBar {
            objectName: "profile"
            width: parent.width
            height: 60
            profile: cockpit.profile
            hasSteps: cockpit.hasSteps
            noteSize: cockpit.noteSize
        }
    }
    CountdownOverlay {
        objectName: "overlay"
        anchors.centerIn: parent
        width: 700
        height: 420
        face: cockpit.countdown
        reduceMotion: true
    }
}
