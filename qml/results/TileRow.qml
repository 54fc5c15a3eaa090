import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Figures given as { label, value, unit, note }, 24 apart, top-aligned.
RowLayout {
    id: root

    property var tiles: []
    property real size: 24
    property int scheme: Design.scheme

    Layout.fillWidth: true
    spacing: 24

    Repeater {
        model: root.tiles
        StatTile {
            required property var modelData
            Layout.alignment: Qt.AlignTop
            label: modelData.label
            value: modelData.value
            unit: modelData.unit
            note: modelData.note
            size: root.size
            scheme: root.scheme
        }
    }
}
