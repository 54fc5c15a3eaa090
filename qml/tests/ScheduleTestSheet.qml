import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The day a test goes into the plan: today or later, picked on a month.
// The sheet around it draws its frame.
Item {
    id: root

    property var target: ({})
    property string today
    property int scheme: Design.scheme
    readonly property alias day: picker.day
    signal schedule(string day)
    signal cancel()

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48
    // Return schedules, as the sheet's main button.
    focus: true
    Keys.onReturnPressed: confirm.clicked()
    Keys.onEnterPressed: confirm.clicked()

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16
        TaldoHeading { text: "Programar"; size: 20; scheme: root.scheme }
        BodyText { text: root.target.name || ""; size: 15; ink: "ink-100"; scheme: root.scheme }
        BodyText {
            visible: root.target.note !== undefined
            text: root.target.note !== undefined ? root.target.note : ""
            size: 13
            ink: "ink-100"
            scheme: root.scheme
        }
        DatePicker {
            id: picker
            objectName: "picker"
            Layout.fillWidth: true
            day: root.today
            minimumDay: root.today
            scheme: root.scheme
        }
        RowLayout {
            SecondaryButton { objectName: "cancel"; title: "Cancelar"; scheme: root.scheme; onClicked: root.cancel() }
            PrimaryButton {
                id: confirm
                objectName: "confirm"
                title: "Programar"
                scheme: root.scheme
                onClicked: root.schedule(picker.day.length > 0 ? picker.day : root.today)
            }
        }
    }
}
