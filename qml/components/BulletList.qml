import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Lines behind a middle dot, one row each, in the order given.
ColumnLayout {
    id: root

    property var lines: []
    property int scheme: Design.scheme

    Layout.fillWidth: true
    spacing: 4

    Repeater {
        model: root.lines
        RowLayout {
            required property string modelData
            Layout.fillWidth: true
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
