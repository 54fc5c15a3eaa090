import QtQuick
import QtQuick.Controls.impl

// One of the interface's icons (resources/icons), tinted in one colour.
IconImage {
    property string glyph

    width: 20
    height: 20
    source: glyph ? "qrc:/icons/" + glyph + ".svg" : ""
    sourceSize: Qt.size(width, height)
    fillMode: Image.PreserveAspectFit
}
