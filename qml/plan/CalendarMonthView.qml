import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The month grid: six Monday-first weeks of day cells with up to two
// session bars, a count of the rest and a dot for a ridden day. A tap shows
// the day's week and selects its first session.
ColumnLayout {
    id: root

    required property PlanModel plan
    property int scheme: Design.scheme

    // After each step of the paging links.
    signal monthChange()
    // The day the keyboard pressed last.
    property string keyboardDay: ""
    // Taps a day. Its cell goes with the grid it belonged to (and each time
    // the grid is made again): the keyboard goes on to its new cell unless
    // it has moved elsewhere.
    function tapDay(day, byKeyboard) {
        keyboardDay = byKeyboard ? day : ""
        month.tap(day)
    }
    function refocus(item) {
        const focused = Window.activeFocusItem
        if (item && item.visible && !(focused && focused.visualFocus))
            item.forceActiveFocus(Qt.TabFocusReason)
    }

    spacing: 8

    CalendarMonthModel {
        id: month
        plan: root.plan
    }

    PagingRow {
        Layout.fillWidth: true
        title: month.title
        titleName: "monthTitle"
        scheme: root.scheme
        LinkButton {
            objectName: "previousMonth"
            title: "‹ Mes anterior"
            scheme: root.scheme
            onClicked: {
                month.moveMonth(-1)
                root.monthChange()
            }
        }
        LinkButton {
            objectName: "nextMonth"
            title: "Mes siguiente ›"
            scheme: root.scheme
            onClicked: {
                month.moveMonth(1)
                root.monthChange()
            }
        }
    }

    // A grid rather than a grid layout: a layout sized again before the
    // next frame places the cells it held before the last rebuild, which are
    // gone by then, while a grid forgets a cell as soon as it leaves.
    Grid {
        id: grid
        readonly property real cellWidth: (width - 6 * columnSpacing) / 7
        Layout.fillWidth: true
        width: parent ? parent.width : 0
        Layout.preferredWidth: 1
        columns: 7
        rowSpacing: 4
        columnSpacing: 4

        Repeater {
            model: month.weekdayInitials
            Text {
                Accessible.name: text
                required property string modelData
                width: grid.cellWidth
                text: modelData
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font: Design.mono(11, Font.Normal)
                color: Design.color("ink-200", root.scheme)
            }
        }

        Repeater {
            model: month.cells
            Rectangle {
                id: cell
                required property var modelData
                objectName: "cell-" + modelData.day
                width: grid.cellWidth
                height: Math.max(64, content.implicitHeight + 8)
                radius: 3
                color: Design.color(modelData.background, root.scheme)
                border.color: Design.color("line-100", root.scheme)
                border.width: 1
                opacity: modelData.opacity

                // The whole day is the button; the keyboard stops on the days with
                // sessions.
                CardPress {
                    id: dayPress
                    name: cell.modelData.spoken
                    tabStop: cell.modelData.bars.length > 0 || cell.modelData.doneMark
                    ringRadius: cell.radius
                    scheme: root.scheme
                    Component.onCompleted: {
                        if (cell.modelData.day === root.keyboardDay)
                            Qt.callLater(root.refocus, dayPress)
                    }
                    onClicked: root.tapDay(cell.modelData.day, visualFocus)
                    ColumnLayout {
                        id: content
                        x: 4
                        y: 4
                        width: cell.width - 8
                        spacing: 3
                        Text {
                            text: cell.modelData.number
                            textFormat: Text.PlainText
                            font: Design.mono(11, cell.modelData.isToday ? Font.DemiBold : Font.Normal)
                            color: Design.color(cell.modelData.numberColor, root.scheme)
                        }
                        // A column, not the layout, holds what the list makes: its items
                        // come and go with the data. It takes the cell's width itself: a
                        // layout sizing it from its items, which take its width, gives it none.
                        Column {
                            Layout.fillWidth: true
                            width: parent ? parent.width : 0
                            visible: children.length > 1
                            spacing: parent ? parent.spacing : 0
                            Repeater {
                                model: cell.modelData.bars
                                Rectangle {
                                    required property var modelData
                                    width: parent ? parent.width : 0
                                    implicitHeight: barText.implicitHeight + 2
                                    radius: 2
                                    color: Design.color(modelData.fill, root.scheme)
                                    Text {
                                        id: barText
                                        x: 3
                                        y: 1
                                        width: parent.width - 6
                                        text: parent.modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font: Design.text(10, Font.Normal)
                                        color: Design.color("ink-000", root.scheme)
                                    }
                                }
                            }
                        }
                        BodyText {
                            visible: cell.modelData.more !== ""
                            text: cell.modelData.more
                            size: 10
                            ink: "ink-200"
                            scheme: root.scheme
                        }
                        Rectangle {
                            visible: cell.modelData.doneMark
                            implicitWidth: 5
                            implicitHeight: 5
                            radius: 2.5
                            color: Design.color("good", root.scheme)
                        }
                    }
                }
            }
        }
    }
}
