import QtQuick
import Taldo.Design

// The screen's part of a window of the given size, with the sidebar open.
Rectangle {
    required property size window
    width: window.width - 233
    height: window.height
    clip: true
    color: Design.color("bg-000", Design.scheme)
}
