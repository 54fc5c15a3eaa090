import QtQuick
import QtQuick.Layouts
import Taldo.Design

// An unfinished ride found after a crash: resume it or save it as it is.
ColumnLayout {
    id: root

    property var setup             // WorkoutSetupState
    property int scheme: Design.scheme

    spacing: 8
    TaldoLabel { text: "Recuperación"; size: 11; scheme: root.scheme }
    Card {
        raised: true
        scheme: root.scheme
        ColumnLayout {
            width: parent.width
            spacing: 12
            Text {
                Accessible.name: text
                text: "Hay una sesión sin terminar"
                textFormat: Text.PlainText
                font: Design.text(16, Font.DemiBold)
                color: Design.color("ink-000", root.scheme)
            }
            Text {
                Accessible.name: text
                objectName: "recoverySummary"
                Layout.fillWidth: true
                text: root.setup.recoveredSummary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Design.text(13, Font.Normal)
                color: Design.color("ink-100", root.scheme)
            }
            RowLayout {
                spacing: 12
                PrimaryButton {
                    objectName: "resume"
                    title: "Reanudar"
                    enabled: root.setup.recoveryEnabled
                    scheme: root.scheme
                    onClicked: root.setup.resume()
                }
                SecondaryButton {
                    objectName: "finishPartial"
                    title: "Finalizar parcial"
                    enabled: root.setup.recoveryEnabled
                    scheme: root.scheme
                    onClicked: root.setup.finishPartial()
                }
            }
        }
    }
}
