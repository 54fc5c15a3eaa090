import QtQuick
import Taldo.Design

// The sources of a tile side by side in equal columns, a thin line before
// every column but the first.
Row {
    id: root

    property var face   // splitHalves

    spacing: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: face.accessibleName

    Repeater {
        model: root.face.columns
        Item {
            width: root.width / Math.max(1, root.face.columns.length)
            height: column.implicitHeight
            Rectangle {
                visible: index > 0
                width: 1
                height: parent.height
                color: root.face.divider
            }
            Column {
                id: column
                x: index > 0 ? root.face.gap : 0
                width: parent.width - x - (index < root.face.columns.length - 1 ? root.face.gap : 0)
                spacing: 2
                MonoValue {
                    width: parent.width
                    value: modelData.figure.value
                    size: modelData.figure.size
                    color: modelData.figure.color
                }
                Text {
                    Accessible.ignored: true
                    width: parent.width
                    text: modelData.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: root.face.nameSize * 0.7
                    font: Design.mono(root.face.nameSize, Font.Normal)
                    color: root.face.nameColor
                }
            }
        }
    }
}
