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
    readonly property real scale: Design.fitScale(naturalWidth, width)
    readonly property real naturalWidth: figureMetrics.advanceWidth
        + (hasUnit ? Design.figureSpacing(size) + unitMetrics.advanceWidth : 0)
    readonly property real gap: Design.figureSpacing(size, scale)
    readonly property real unitPart: hasUnit ? gap + unitText.implicitWidth : 0

    implicitWidth: naturalWidth
    implicitHeight: figure.implicitHeight

    TextMetrics {
        id: figureMetrics
        font: Design.figureFont(root.size)
        text: figure.text
    }
    TextMetrics {
        id: unitMetrics
        font: Design.unitFont(root.size, root.unitRatio)
        text: unitText.text
    }

    Text {
        id: figure
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, root.width - root.unitPart))
        text: Design.figureText(root.value)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Design.figureFont(root.size, root.scale)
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
        font: Design.unitFont(root.size, root.unitRatio, root.scale)
        color: Design.color("ink-100", root.scheme)
    }
}
