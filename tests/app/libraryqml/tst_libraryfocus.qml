import QtQuick
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

// In the smallest window the workout list shows a few rows: Tab and
// Shift+Tab scroll each row they reach into the list's view.
Rectangle {
    id: page
    width: 1024
    height: 680
    color: Design.color("bg-000", Design.scheme)

    FocusInView {}

    Component {
        id: libraryArea
        ScreenArea {
            property alias view: library
            LibraryView {
                id: library
                anchors.fill: parent
            }
        }
    }

    GuardedTestCase {
        name: "LibraryFocus"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // The row, its ring drawn over its edge, lies whole inside the list.
        function wholeIn(row, list) {
            const r = row.mapToItem(list, 0, 0, row.width, row.height)
            return r.y >= -0.5 && r.y + r.height <= list.height + 0.5
        }
        function describe(row, list) {
            const r = row.mapToItem(list, 0, 0, row.width, row.height)
            return row.objectName + " at y " + r.y + " to " + (r.y + r.height) + " in a list " + list.height + " high"
        }

        // Eight workouts: the seeds and as many more.
        function eightWorkouts(screen, list) {
            for (let n = list.count + 1; n <= 8; ++n) {
                screen.newWorkout()
                tryVerify(() => screen.library.draft !== null)
                screen.library.draft.name = "Rodaje " + n
                screen.library.draft.editText("20' 60%\n")
                testClock.advance(150)
                screen.saveDraft()
                tryVerify(() => screen.library.draft === null)
                tryCompare(list, "count", n)
            }
        }

        // The library of eight workouts, its list at the top.
        function shown() {
            const area = createTemporaryObject(libraryArea, page, { window: Qt.size(1024, 680) })
            const view = area.view
            const screen = view.viewModel
            tryVerify(() => screen.library.loaded)
            const list = find(view, "workouts")
            tryVerify(() => list.count >= 3)
            eightWorkouts(screen, list)
            list.positionViewAtBeginning()
            waitForRendering(view)
            return { view: view, list: list }
        }

        function test_tabScrollsTheRowsIntoView() {
            const { view, list } = shown()
            const last = list.itemAtIndex(7)
            verify(!last || !wholeIn(last, list), "the eighth row is out of view")

            // From the button before the list, through the folders, to the rows.
            find(view, "importWorkout").forceActiveFocus()
            const window = page.Window.window
            for (let i = 0; i < 20 && window.activeFocusItem !== list.itemAtIndex(0); ++i)
                keyClick(Qt.Key_Tab)
            compare(window.activeFocusItem, list.itemAtIndex(0), "the first row has the keyboard")
            for (let index = 1; index < 8; ++index) {
                keyClick(Qt.Key_Tab)
                const row = list.itemAtIndex(index)
                verify(row !== null && window.activeFocusItem === row, "row " + (index + 1) + " has the keyboard")
                verify(wholeIn(row, list), describe(row, list))
            }
            verify(list.contentY > 0, "the list moved down")
            for (let index = 6; index >= 0; --index) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                const row = list.itemAtIndex(index)
                verify(row !== null && window.activeFocusItem === row, "row " + (index + 1) + " has the keyboard")
                verify(wholeIn(row, list), describe(row, list))
            }
        }

        // Focus that comes while the list is held by the pointer waits for
        // it to let go, then shows the row.
        function test_waitsForTheDragToEnd() {
            const { list } = shown()
            mousePress(list, 100, 200)
            // Up, then still: let go, it does not fling.
            for (const y of [190, 180, 170, 160, 150, 140, 130, 120, 120, 120, 120, 120])
                mouseMove(list, 100, y, -1, Qt.LeftButton)
            tryVerify(() => list.dragging)
            const held = list.contentY
            const row = list.itemAtIndex(0)
            row.forceActiveFocus(Qt.TabFocusReason)
            compare(list.contentY, held, "the list stays under the pointer")
            mouseRelease(list, 100, 120)
            tryVerify(() => !list.moving && wholeIn(row, list), hangGuard, describe(row, list))
        }
    }
}
