import QtQuick
import QtQuick.Controls
import Taldo.App
import Taldo.Design

// The info glyph as a button: a click toggles `shown`, which the caller
// owns; while it is true a 360-point popover above the button explains the
// figure; the ride's keys wait while it is open. Hover help shows the lines
// one per row.
Item {
    id: root

    property var lines: []
    property real size: 12
    property bool shown: false
    signal shownEdited(bool shown)

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Button
    Accessible.name: "Cómo se calcula"
    Accessible.onPressAction: root.shownEdited(!root.shown)

    InfoGlyph {
        anchors.centerIn: parent
        glyph: root.size
    }
    MouseArea {
        id: area
        objectName: "infoArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.shownEdited(!root.shown)
    }
    ToolTip.visible: area.containsMouse && root.lines.length > 0
    ToolTip.text: root.lines.join("\n")

    OverlayCount { active: popup.visible }
    Popup {
        id: popup
        objectName: "infoPopup"
        visible: root.shown
        width: 360
        x: (root.width - width) / 2
        y: -implicitHeight - 8
        padding: 20
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: if (root.shown) root.shownEdited(false)
        background: Rectangle {
            color: Design.color("bg-200", Design.scheme)
            border.color: Design.color("line-100", Design.scheme)
            radius: 8
            // The arrow on the bottom edge, toward the button.
            Rectangle {
                width: 12; height: 12; rotation: 45
                x: parent.width / 2 - 6; y: parent.height - 6
                color: parent.color
            }
        }
        contentItem: Column {
            spacing: 8
            Repeater {
                model: root.lines
                Text {
                    Accessible.name: text
                    width: 320
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Design.text(13, Font.Normal)
                    color: Design.color("ink-100", Design.scheme)
                }
            }
        }
    }
}
