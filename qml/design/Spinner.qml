import QtQuick
import QtQuick.Templates as T
import Taldo.Design

// The small activity spinner: a ring of eight ink-100 dots, one of them
// full and those behind it fading, the full one going round. It is drawn
// edge to edge in the size it is given (16 by default, the platform's
// small size): the standard indicator keeps a padding that leaves a dot
// at that size. Plain shapes, so the first frame that shows it draws it.
// Nothing is drawn while it does not run.
T.BusyIndicator {
    id: root

    property int scheme: Design.scheme

    implicitWidth: 16
    implicitHeight: 16
    padding: 0

    contentItem: Item {
        id: wheel

        readonly property real side: Math.min(width, height)
        readonly property real dot: Math.max(2, Math.round(side / 5))
        // The dot that is full, 0 at the top and going clockwise.
        property real lead: 0

        visible: root.running

        Repeater {
            model: 8
            Rectangle {
                required property int index
                readonly property real angle: index * Math.PI / 4
                readonly property int behind: (Math.floor(wheel.lead) - index + 8) % 8

                x: (wheel.width - width) / 2 + (wheel.side - width) / 2 * Math.sin(angle)
                y: (wheel.height - height) / 2 - (wheel.side - height) / 2 * Math.cos(angle)
                width: wheel.dot
                height: wheel.dot
                radius: width / 2
                color: Design.color("ink-100", root.scheme)
                opacity: 1 - behind * 0.1
            }
        }

        NumberAnimation on lead {
            from: 0
            to: 8
            duration: 800
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
