import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// What the platform says of the uploaded ride.
Card {
    id: root

    property var platform

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { text: "En TALDO"; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            ChipRow { chips: root.platform.remoteChips; scheme: root.scheme }
        }
        TileRow { tiles: root.platform.remoteTiles; scheme: root.scheme }
        TextLines {
            lines: root.platform.remoteProblem !== undefined ? [root.platform.remoteProblem] : []
            ink: "villarrica"
            scheme: root.scheme
        }
        TextLines {
            lines: root.platform.duplicate !== undefined ? [root.platform.duplicate] : []
            scheme: root.scheme
        }
    }
}
