import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// A caption over a figure and its unit, with an optional note below.
// Without a value the figure shows "—".
ColumnLayout {
    id: root

    property string label
    property var value            // text; undefined or null shows "—"
    property var unit             // text; undefined or null shows no unit
    property var note             // text; undefined or null shows no note
    property real size: 18
    property var color            // undefined means ink-000
    property int scheme: Design.scheme

    Layout.fillWidth: true
    spacing: 4
    // One element: the caption, the figure with its unit, the note.
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label + ": " + figure.Accessible.name
                     + (root.note !== undefined && root.note !== null ? ", " + root.note : "")

    TaldoLabel {
        Layout.fillWidth: true
        Accessible.ignored: true
        text: root.label
        size: 11
        scheme: root.scheme
    }
    MonoValue {
        id: figure
        objectName: "figure"
        Accessible.ignored: true
        Layout.fillWidth: true
        value: root.value
        unit: root.unit
        size: root.size
        color: root.color
        unitRatio: 0.4
        scheme: root.scheme
    }
    Text {
        Accessible.name: text
        objectName: "note"
        Layout.fillWidth: true
        visible: root.note !== undefined && root.note !== null
        text: visible ? root.note : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: ComponentStyle.noteFont()
        color: Design.color("ink-200", root.scheme)
    }
}
