import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The platform's fuelling of the ride.
Card {
    id: root

    property var platform

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { text: "Combustible"; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            ChipRow { chips: root.platform.fuelChips; scheme: root.scheme }
        }
        TileRow { tiles: root.platform.fuelTiles; scheme: root.scheme }
        TextLines { lines: root.platform.fuelLines; scheme: root.scheme }
        TextLines {
            lines: root.platform.fuelProblem !== undefined ? [root.platform.fuelProblem] : []
            ink: "villarrica"
            scheme: root.scheme
        }
    }
}
