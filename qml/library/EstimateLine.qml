import QtQuick
import Taldo.Design
import Taldo.App

// A workout's estimated duration, TSS and intensity factor on one line.
Text {
    Accessible.name: text
    id: root

    property var structure
    property var ftp: null
    property int scheme: Design.scheme

    EstimateLineModel {
        id: line
        structure: root.structure
        ftp: root.ftp
    }

    text: line.text
    textFormat: Text.PlainText
    font: Design.mono(12, Font.Normal)
    color: Design.color("ink-100", root.scheme)
}
