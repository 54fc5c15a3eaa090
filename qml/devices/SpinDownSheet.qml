import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The sheet in which the athlete runs the trainer's spin-down. Opening it
// clears an earlier spin-down; closing it changes nothing in the model.
Sheet {
    id: sheet

    property DevicesViewState view
    readonly property alias sheetState: spin

    objectName: "spinDownSheet"
    width: 520
    // Its banners are panels of their own.
    surface: "bg-000"
    // Open, it has the keyboard: Escape closes it, as a press beside it
    // does; Return starts.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    SpinDownSheetState {
        id: spin
        view: sheet.view
    }
    onAboutToShow: spin.open()

    ColumnLayout {
        width: sheet.availableWidth
        spacing: 16
        focus: true
        Keys.onReturnPressed: if (startButton.enabled) startButton.clicked()
        Keys.onEnterPressed: if (startButton.enabled) startButton.clicked()

        TaldoHeading { text: spin.texts.title; size: 22; scheme: sheet.scheme }
        Text {
            Accessible.name: text
            Layout.fillWidth: true
            text: spin.texts.instructions
            wrapMode: Text.Wrap
            font: Design.text(14, Font.Normal)
            color: Design.color("ink-100", sheet.scheme)
        }
        Banner {
            objectName: "rideBanner"
            visible: spin.rideBanner
            text: spin.texts.ride
            tone: Design.Warn
            scheme: sheet.scheme
        }
        Banner {
            objectName: "answerBanner"
            visible: spin.answerText !== ""
            text: spin.answerText
            tone: spin.answerTone
            scheme: sheet.scheme
        }
        Banner {
            objectName: "statusBanner"
            visible: spin.statusText !== ""
            text: spin.statusText
            tone: spin.statusTone
            scheme: sheet.scheme
        }
        RowLayout {
            spacing: 8
            Spinner {
                objectName: "spinDownProgress"
                visible: spin.sending
                running: visible
                implicitWidth: 20
                implicitHeight: 20
                scheme: sheet.scheme
            }
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "closeSpinDown"
                title: spin.texts.close
                scheme: sheet.scheme
                onClicked: sheet.close()
            }
            PrimaryButton {
                id: startButton
                objectName: "startSpinDown"
                title: spin.texts.start
                enabled: spin.startEnabled
                scheme: sheet.scheme
                onClicked: spin.start()
            }
        }
    }
}
