import QtQuick
import Taldo.Design

// A tile's note line: the lead in ink-200, then the text in its colour, on
// one line, shrinking to 70 % before it wraps (when the note has more lines)
// or is cut.
Item {
    id: root

    property var face      // tileNote
    readonly property real natural: metrics.advanceWidth
    // The whole size at which the line fits, measured: a size taken from
    // the ratio of widths can round to one whose glyphs are as wide as the
    // full size's, and the line would wrap or be cut while it could fit.
    readonly property real pixelSize: Design.monoFitSize(face.lead + face.text, face.size, face.minimumScale,
                                                         width, Font.Normal)

    visible: face && face.shown
    Accessible.role: Accessible.StaticText
    Accessible.name: face ? face.lead + face.text : ""
    implicitWidth: natural
    implicitHeight: line.implicitHeight

    TextMetrics {
        id: metrics
        font: Design.mono(root.face.size, Font.Normal)
        text: root.face.lead + root.face.text
    }
    Text {
        id: line
        objectName: "noteText"
        width: root.width
        elide: Text.ElideRight
        wrapMode: root.face.maximumLines > 1 ? Text.WordWrap : Text.NoWrap
        maximumLineCount: Math.max(1, root.face.maximumLines)
        textFormat: Text.StyledText
        font: Design.mono(root.pixelSize, Font.Normal)
        color: root.face.color
        text: root.face.lead.length > 0
              ? "<font color=\"" + root.face.leadColor + "\">" + markup(root.face.lead) + "</font>" + markup(root.face.text)
              : markup(root.face.text)
        function markup(s) {
            const escaped = s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            return root.face.maximumLines > 1 ? glued(escaped) : escaped
        }
        // Wrapped, a figure keeps its unit and a range its two ends on one line.
        function glued(s) { return s.replace(/(\d)([–-])(?=\d)/g, "$1$2\u2060").replace(/(\d) (?=[^\s·])/g, "$1&nbsp;") }
    }
}
