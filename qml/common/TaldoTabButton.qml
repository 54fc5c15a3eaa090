import QtQuick
import QtQuick.Controls
import Taldo.Design

// One segment of a tab bar: the chosen one on pacifico-soft with a pacifico
// border and ink-000 text, the others on bg-100 with a line-200 border and
// ink-100 text. The bar itself draws nothing (`background: Item {}`).
TabButton {
    id: control

    property int scheme: Design.scheme

    font: Design.text(14, Font.Medium)
    implicitHeight: 32

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Design.color(control.checked ? "ink-000" : "ink-100", control.scheme)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Design.controlRadius
        color: Design.color(control.checked ? "pacifico-soft" : "bg-100", control.scheme)
        border.width: 1
        border.color: Design.color(control.checked ? "pacifico" : "line-200", control.scheme)
    }
}
