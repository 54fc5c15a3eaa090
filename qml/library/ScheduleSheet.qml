import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Puts one library workout on a day of the athlete's calendar, then shows
// what was queued. The sheet around it draws its frame.
Item {
    id: root

    required property ScheduleSheetModel sheet
    property int scheme: Design.scheme
    function token(name) { return Design.color(name, root.scheme) }

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 48
    focus: true
    Keys.onReturnPressed: root.confirm()
    Keys.onEnterPressed: root.confirm()

    // Return presses the button in view: "Listo" once queued, else "Programar".
    function confirm() {
        const button = root.sheet.hasQueued ? done : scheduleButton
        if (button.enabled)
            button.clicked()
    }

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        TaldoLabel {
            text: "Programar en TALDO"
            size: 11
            scheme: root.scheme
        }
        Text {
            Accessible.name: text
            Layout.fillWidth: true
            text: root.sheet.workoutName
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.text(18, Font.DemiBold)
            color: root.token("ink-000")
        }

        // The outcome.
        Banner {
            objectName: "scheduleQueued"
            Layout.fillWidth: true
            visible: root.sheet.hasQueued
            text: root.sheet.queued
            tone: Design.Good
            size: 14
            scheme: root.scheme
            action: ({ title: "Ver en Sincronización", run: function () { root.sheet.showSync() } })
        }
        RowLayout {
            Layout.fillWidth: true
            visible: root.sheet.hasQueued
            Item { Layout.fillWidth: true }
            PrimaryButton {
                id: done
                objectName: "scheduleDone"
                title: "Listo"
                scheme: root.scheme
                onClicked: root.sheet.close()
            }
        }

        // The form.
        DatePicker {
            objectName: "scheduleDay"
            Layout.fillWidth: true
            visible: !root.sheet.hasQueued
            day: root.sheet.day
            minimumDay: root.sheet.minimumDay
            scheme: root.scheme
            Accessible.name: "Día"
            onPicked: day => root.sheet.day = day
        }
        Text {
            Accessible.name: text
            Layout.fillWidth: true
            visible: !root.sheet.hasQueued
            text: root.sheet.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.text(12, Font.Normal)
            color: root.token("ink-100")
        }
        Text {
            Accessible.name: text
            objectName: "scheduleSignIn"
            Layout.fillWidth: true
            visible: !root.sheet.hasQueued && root.sheet.signedOut
            text: root.sheet.signInText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.text(13, Font.Normal)
            color: root.token("atacama")
        }
        Text {
            Accessible.name: text
            objectName: "scheduleError"
            Layout.fillWidth: true
            visible: !root.sheet.hasQueued && root.sheet.error.length > 0
            text: root.sheet.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.text(13, Font.Normal)
            color: root.token("villarrica")
        }
        RowLayout {
            Layout.fillWidth: true
            visible: !root.sheet.hasQueued
            spacing: 8
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "scheduleCancel"
                title: "Cancelar"
                scheme: root.scheme
                onClicked: root.sheet.close()
            }
            PrimaryButton {
                id: scheduleButton
                objectName: "scheduleConfirm"
                title: "Programar"
                enabled: root.sheet.canSchedule
                scheme: root.scheme
                onClicked: root.sheet.schedule()
            }
        }
    }
}
