import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Taldo.Design
import Taldo.App

// Told to a launch that another copy keeps out: why, and a button to close.
// The texts and the scheme come from KeptOutNotice; Return presses the
// focused button, and Escape closes it too.
Window {
    id: window

    required property string heading
    required property string body
    required property int scheme

    width: 460
    height: Math.max(180, content.implicitHeight + 2 * 24)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    visible: true
    title: "TALDO Zidezed"
    color: Design.color("bg-000", window.scheme)

    Binding {
        target: Design
        property: "scheme"
        value: window.scheme
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        TaldoHeading {
            objectName: "keptOutHeading"
            Layout.fillWidth: true
            text: window.heading
            size: 20
        }
        BodyText {
            objectName: "keptOutBody"
            text: window.body
            size: 14
        }
        Item {
            Layout.fillHeight: true
        }
        PrimaryButton {
            id: close
            objectName: "keptOutClose"
            Layout.alignment: Qt.AlignRight
            title: "Cerrar"
            focus: true
            onClicked: window.close()
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }
}
