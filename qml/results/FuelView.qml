import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The platform's fuelling of the ride.
Card {
    id: root

    property var data

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { text: "Combustible"; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            ChipRow { chips: root.data.fuelChips; scheme: root.scheme }
        }
        TileRow { tiles: root.data.fuelTiles; scheme: root.scheme }
        TextLines { lines: root.data.fuelLines; scheme: root.scheme }
        TextLines {
            lines: root.data.fuelProblem !== undefined ? [root.data.fuelProblem] : []
            ink: "villarrica"
            scheme: root.scheme
        }
    }
}
