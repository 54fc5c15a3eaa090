import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// A workout's block chart, `chartHeight` high; without blocks, the note of a
// free ride in half that height.
Item {
    id: root

    property var blocks                 // std::vector<WorkoutBlock> handed over from C++, or null
    property real chartHeight: 120
    property int scheme: Design.scheme
    readonly property bool empty: canvas.count === 0

    Layout.fillWidth: true
    implicitHeight: empty ? Math.max(chartHeight * 0.5, note.implicitHeight) : chartHeight

    WorkoutBlocksCanvas {
        id: canvas
        objectName: "blocksCanvas"
        anchors.fill: parent
        visible: !root.empty
        blocks: root.blocks === undefined ? null : root.blocks
        scheme: root.scheme
        Accessible.role: Accessible.Graphic
        Accessible.name: accessibleName
    }
    Text {
        Accessible.name: text
        id: note
        objectName: "blocksEmpty"
        width: root.width
        visible: root.empty
        text: canvas.emptyText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Design.text(13, Font.Normal)
        color: Design.color("ink-200", root.scheme)
    }
}
