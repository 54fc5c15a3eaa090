import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// A month of days to pick one from, Monday first, with paging. `day` and
// `minimumDay` are "yyyy-MM-dd" texts (empty for none); days before the
// minimum cannot be picked. A pick sets `day` and emits picked(day).
ColumnLayout {
    id: root

    property alias day: rules.day
    property alias minimumDay: rules.minimumDay
    property int scheme: Design.scheme
    readonly property alias title: rules.title

    signal picked(string day)

    spacing: 8

    DatePickerModel {
        id: rules
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        LinkButton {
            objectName: "previousMonth"
            title: "‹"
            enabled: rules.canGoBack
            scheme: root.scheme
            onClicked: rules.previousMonth()
        }
        TaldoLabel {
            objectName: "monthTitle"
            Layout.fillWidth: true
            text: rules.title
            size: 11
            scheme: root.scheme
        }
        LinkButton {
            objectName: "nextMonth"
            title: "›"
            scheme: root.scheme
            onClicked: rules.nextMonth()
        }
    }

    DayOfWeekRow {
        Layout.fillWidth: true
        locale: grid.locale
        delegate: Text {
            required property int index
            Accessible.name: text
            text: rules.weekdayInitials[index]
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: Design.mono(11, Font.Normal)
            color: Design.color("ink-200", root.scheme)
        }
    }

    MonthGrid {
        id: grid
        objectName: "monthGrid"
        Layout.fillWidth: true
        locale: Qt.locale("es_ES")
        year: rules.year
        month: rules.month
        spacing: 2

        delegate: Rectangle {
            id: cell
            required property int year
            required property int month
            required property int day
            readonly property string iso: rules.isoOf(year, month, day)
            readonly property bool inMonth: month === grid.month
            readonly property bool isPicked: iso === rules.day
            readonly property bool selectable: rules.minimumDay, rules.isSelectable(iso)

            objectName: "day-" + iso
            implicitWidth: 32
            implicitHeight: 28
            radius: Design.controlRadius
            color: isPicked ? Design.color("pacifico", root.scheme) : "transparent"
            opacity: selectable ? (inMonth ? 1 : 0.55) : 0.3

            CardPress {
                enabled: cell.selectable
                name: rules.spokenDay(cell.iso)
                Accessible.selected: cell.isPicked
                ringRadius: cell.radius
                scheme: root.scheme
                onClicked: {
                    if (rules.pick(cell.iso))
                        root.picked(cell.iso)
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.day
                    textFormat: Text.PlainText
                    font: Design.mono(12, cell.isPicked ? Font.Medium : Font.Normal)
                    color: Design.color(cell.isPicked ? "pacifico-ink" : "ink-000", root.scheme)
                }
            }
        }
    }
}
