import QtQuick
import QtQuick.Layouts
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Item {
    id: page
    width: 1200
    height: 800

    Component {
        id: testsView
        TestsView {}
    }
    Component {
        id: sheet
        ScheduleTestSheet {
            width: 360
            today: "2024-03-13"
            target: ({ name: "Rampa" })
            property var scheduled: []
            onSchedule: day => scheduled.push(day)
        }
    }

    GuardedTestCase {
        name: "TestsView"
        when: windowShown

        function test_gridColumns_data() {
            return [
                { tag: "339", width: 339, columns: 1 },
                { tag: "700", width: 700, columns: 2 },
                { tag: "1100", width: 1100, columns: 3 }
            ]
        }
        function test_gridColumns(data) {
            var view = createTemporaryObject(testsView, page, { width: data.width, height: 600 })
            var grid = findChild(view, "grid")
            tryCompare(grid, "columns", data.columns)
            verify(findChild(view, "hrCalibration").visible)
        }

        function test_sheetStartsTodayAndRefusesEarlierDays() {
            var s = createTemporaryObject(sheet, page)
            var picker = findChild(s, "picker")
            compare(picker.day, "2024-03-13")
            var yesterday = findChild(s, "day-2024-03-12")
            verify(yesterday.opacity < 1)
            mouseClick(yesterday)
            compare(picker.day, "2024-03-13")
            mouseClick(findChild(s, "day-2024-03-14"))
            compare(picker.day, "2024-03-14")
            mouseClick(findChild(s, "confirm"))
            compare(s.scheduled, ["2024-03-14"])
        }

        // Return schedules the picked day, as the sheet's main button.
        function test_sheetReturnSchedules() {
            var s = createTemporaryObject(sheet, page)
            s.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(s.scheduled, ["2024-03-13"])
        }
    }
}
