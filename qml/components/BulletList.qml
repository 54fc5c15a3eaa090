import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Lines behind a middle dot, one row each, in the order given, in a column
// rather than a layout: the lines come and go with the data.
Column {
    id: root

    property var lines: []
    property int scheme: Design.scheme

    Layout.fillWidth: true
    width: parent ? parent.width : 0
    spacing: 4

    Repeater {
        model: root.lines
        RowLayout {
            required property string modelData
            width: parent ? parent.width : 0
            spacing: 6
            BodyText {
                Layout.fillWidth: false
                Layout.alignment: Qt.AlignTop
                text: ComponentStyle.bullet
                size: 13
                scheme: root.scheme
            }
            BodyText {
                Layout.alignment: Qt.AlignTop
                text: modelData
                size: 13
                scheme: root.scheme
            }
        }
    }
}
