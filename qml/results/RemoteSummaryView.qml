import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// What the platform says of the uploaded ride.
Card {
    id: root

    property var data

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { text: "En TALDO"; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            ChipRow { chips: root.data.remoteChips; scheme: root.scheme }
        }
        TileRow { tiles: root.data.remoteTiles; scheme: root.scheme }
        TextLines {
            lines: root.data.remoteProblem !== undefined ? [root.data.remoteProblem] : []
            ink: "villarrica"
            scheme: root.scheme
        }
        TextLines {
            lines: root.data.duplicate !== undefined ? [root.data.duplicate] : []
            scheme: root.scheme
        }
    }
}
