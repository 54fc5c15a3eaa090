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
            Row {
                objectName: "powerSource"
                Accessible.name: panel.texts.pickerTitle
                Repeater {
                    model: ["meter", "trainer"]
                    Button {
                        objectName: "source-" + modelData
                        text: panel.texts[modelData]
                        width: 160
                        checkable: true
                        checked: panel.view.devices.powerSource === modelData
                        onClicked: panel.view.setPowerSource(modelData)
                    }
                }
            }
            Text {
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
