import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// "Prioridad de potencia": trainer or power meter first.
ColumnLayout {
    id: panel

    property DevicesViewState view
    readonly property var texts: view ? view.texts : ({})
    property int scheme: Design.scheme

    spacing: 8

    TaldoLabel { text: panel.texts.priorityTitle; size: 11; scheme: panel.scheme }
    Card {
        scheme: panel.scheme
        ColumnLayout {
            width: parent.width
            spacing: 12
            SegmentedPicker {
                readonly property var sources: ["meter", "trainer"]
                objectName: "powerSource"
                Layout.preferredWidth: 320
                options: sources.map(source => panel.texts[source])
                segmentNames: sources.map(source => "source-" + source)
                currentIndex: sources.indexOf(panel.view.devices.powerSource)
                accessibleName: panel.texts.pickerTitle
                scheme: panel.scheme
                onPicked: (index) => panel.view.setPowerSource(sources[index])
            }
            Text {
                Accessible.name: text
                objectName: "powerExplanation"
                Layout.fillWidth: true
                text: panel.view.powerExplanation
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Design.text(13, Font.Normal)
                color: Design.color("ink-100", panel.scheme)
            }
        }
    }
}
