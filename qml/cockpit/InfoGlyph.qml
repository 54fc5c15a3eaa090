import QtQuick
import Taldo.Design
import Taldo.App

// The circled "i" of a figure with an explanation; also the stand-in that
// keeps the info button's room where it must not react.
InfoGlyphItem {
    property real glyph: 12
    size: glyph
    scheme: Design.scheme
    width: glyph
    height: glyph
}
