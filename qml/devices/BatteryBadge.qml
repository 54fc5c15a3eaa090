import QtQuick
import Taldo.Design
import Taldo.App

// A battery level: the glyph of its step and the percentage, tinted by how
// low it is. Read out as one element.
Row {
    id: badge

    property int percent: 0
    property real size: 11
    property int scheme: Design.scheme

    spacing: 3
    Accessible.role: Accessible.StaticText
    Accessible.name: glyph.accessibleLabel

    BatteryBadgeItem {
        id: glyph
        anchors.verticalCenter: parent.verticalCenter
        percent: badge.percent
        size: badge.size
        color: Design.color(colorToken, badge.scheme)
        Accessible.ignored: true
    }
    Text {
        objectName: "batteryText"
        anchors.verticalCenter: parent.verticalCenter
        text: glyph.text
        textFormat: Text.PlainText
        font: Design.mono(badge.size, Font.Normal)
        color: Design.color(glyph.colorToken, badge.scheme)
        Accessible.ignored: true
    }
}
