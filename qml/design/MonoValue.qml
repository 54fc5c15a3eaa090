import QtQuick
import Taldo.Design

// A figure in the mono face with an optional smaller unit on its baseline.
// Kept to one line: a row too wide for its width shrinks to half its size,
// and only then is the figure elided.
Item {
    id: root

    property var value            // text; undefined or null shows "—"
    property var unit             // text; undefined or null shows no unit
    property real size: 24
    property var color            // undefined means ink-000
    property real unitRatio: Design.unitRatio
    property int scheme: Design.scheme

    readonly property bool hasUnit: unit !== undefined && unit !== null
    readonly property bool fits: naturalWidth <= width
    readonly property real fitScale: Design.fitScale(naturalWidth, width)
    readonly property real naturalWidth: figureNatural.implicitWidth
        + (hasUnit ? Design.figureSpacing(size) + unitNatural.implicitWidth : 0)
    readonly property real gap: Design.figureSpacing(size, fitScale)
    readonly property real unitPart: hasUnit ? gap + unitText.implicitWidth : 0

    implicitWidth: naturalWidth
    implicitHeight: figure.implicitHeight
    // The figure and its unit, read as one text.
    Accessible.role: Accessible.StaticText
    Accessible.name: hasUnit ? figure.text + " " + unit : figure.text

    Text {
        id: figure
        objectName: "figureText"
        anchors.verticalCenter: parent.verticalCenter
        // A row that fits takes the figure whole, without subtracting the
        // unit back out of the width (a rounding error there elides it).
        width: root.fits ? implicitWidth : Math.min(implicitWidth, Math.max(0, root.width - root.unitPart))
        text: Design.figureText(root.value)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Design.figureFont(root.size, root.fitScale)
        color: Design.figureColor(root.color, root.scheme)
    }
    Text {
        id: unitText
        visible: root.hasUnit
        x: figure.width + root.gap
        anchors.baseline: figure.baseline
        text: root.hasUnit ? root.unit : ""
        textFormat: Text.PlainText
        maximumLineCount: 1
        font: Design.unitFont(root.size, root.unitRatio, root.fitScale)
        color: Design.color("ink-100", root.scheme)
    }

    // The texts at full size, measured as they are laid out: a glyph's
    // advance can be a pixel short of the width its text needs, and a figure
    // given less than that is elided.
    Text {
        id: figureNatural
        visible: false
        text: figure.text
        textFormat: Text.PlainText
        font: Design.figureFont(root.size)
    }
    Text {
        id: unitNatural
        visible: false
        text: unitText.text
        textFormat: Text.PlainText
        font: Design.unitFont(root.size, root.unitRatio)
    }
}
