import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// A paragraph in the text face: it takes the width it is offered and grows
// in height to show every line.
Text {
    id: root

    property real size: 13
    property string ink: "ink-100"     // a token name
    property int scheme: Design.scheme

    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    font: ComponentStyle.bodyFont(size)
    color: Design.color(ink, scheme)
}
