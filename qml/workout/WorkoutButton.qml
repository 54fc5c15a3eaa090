import QtQuick
import QtQuick.Templates as T
import Taldo.Design

// A ride command: its title already upper-cased, in the mono face with wide
// tracking; normal (outlined), prominent (filled with ink) or danger (filled
// with the alert colour, larger). Disabled at 40 % opacity; focused by the
// keyboard, it shows the focus ring. A row too narrow for its commands
// draws their labels at `fit` of their size (down to 0.7), from the width
// they take at their full size.
T.AbstractButton {
    id: control
    // A screen reader's press: Qt 6.4's button offers the action but does not act on it.
    Accessible.onPressAction: if (enabled) clicked()

    property string title
    property int tone: 0          // 0 normal, 1 prominent, 2 danger
    property real size: 14
    property real minHeight: 28
    property int scheme: Design.scheme
    property real fit: 1
    readonly property real fontSize: tone === 2 ? 1.08 * size : size
    readonly property real labelSize: fit * fontSize
    // The label's width at its full size, and the button's with it.
    readonly property real naturalLabelWidth: fullLabel.advanceWidth
    readonly property real naturalWidth: naturalLabelWidth + leftPadding + rightPadding

    text: title
    leftPadding: tone === 2 ? 1.5 * size : size
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(minHeight, implicitContentHeight)
    opacity: enabled ? 1 : Design.disabledOpacity
    Accessible.name: title

    contentItem: Text {
        // The button's name says it, as its title or in the words of what it does.
        Accessible.ignored: true
        text: control.title
        textFormat: Text.PlainText
        font.family: Design.mono(control.labelSize, Font.Medium).family
        font.pixelSize: control.labelSize
        font.weight: Font.Medium
        font.letterSpacing: 0.1 * control.labelSize
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.max(1, Math.floor(0.7 * control.fontSize))
        maximumLineCount: 1
        color: Design.color(control.tone === 0 ? "ink-000" : "pacifico-ink", control.scheme)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    TextMetrics {
        id: fullLabel
        text: control.title
        font.family: Design.mono(control.fontSize, Font.Medium).family
        font.pixelSize: control.fontSize
        font.weight: Font.Medium
        font.letterSpacing: 0.1 * control.fontSize
    }
    background: Rectangle {
        radius: 3
        color: control.tone === 1 ? Design.color("ink-000", control.scheme)
             : control.tone === 2 ? Design.color("villarrica", control.scheme) : "transparent"
        border.width: control.tone === 0 ? 1 : 0
        border.color: Design.color("line-200", control.scheme)
    }
    // Return presses the focused command, as on every other button; Space
    // stays the ride's start and pause. A held key presses it once: its
    // repeats never reach the command that takes the focus after it (the
    // discard question's "Descartar" after the finish question's).
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) control.clicked() }
    Keys.onPressed: (event) => { event.accepted = event.isAutoRepeat }
    Keys.onReleased: (event) => { event.accepted = event.isAutoRepeat }
    FocusRing {
        shown: control.visualFocus
        radius: 3
        scheme: control.scheme
    }
}
