import QtQuick
import QtQuick.Layouts
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Item {
    id: page
    width: 600
    height: 500

    Component {
        id: link
        LinkButton {
            property int presses: 0
            title: "mes siguiente ›"
            onClicked: presses += 1
        }
    }
    Component {
        id: statTile
        ColumnLayout {
            width: 300
            property alias tile: tile
            StatTile {
                id: tile
                label: "Duración"
            }
        }
    }
    Component {
        id: bullets
        ColumnLayout {
            width: 200
            property alias list: list
            BulletList {
                id: list
            }
        }
    }
    Component {
        id: body
        ColumnLayout {
            width: 120
            property alias text: text
            BodyText {
                id: text
                text: "Un texto largo que no cabe en una sola línea de este ancho tan estrecho."
            }
        }
    }
    Component {
        id: picker
        DatePicker {
            width: 280
            property var pickedDays: []
            onPicked: day => pickedDays.push(day)
        }
    }
    Component {
        id: segmented
        SegmentedPicker {
            property var pickedIndexes: []
            options: ["Sistema", "Obsidiana", "Sal"]
            segmentNames: ["s0", "s1", "s2"]
            onPicked: index => pickedIndexes.push(index)
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }

    // Every kind of focusable control, in Tab order.
    Component {
        id: focusables
        Item {
            id: holder
            property int scheme: Design.Dark
            // Return that no control took, as a sheet's main button would.
            property int unclaimedReturns: 0
            width: 400
            height: 460
            Keys.onReturnPressed: ++unclaimedReturns
            Column {
                x: 12
                y: 12
                spacing: 12
                PrimaryButton { objectName: "primary"; title: "Guardar"; scheme: holder.scheme }
                SecondaryButton { objectName: "secondary"; title: "Cancelar"; scheme: holder.scheme }
                LinkButton { objectName: "link"; title: "Ver todo"; scheme: holder.scheme }
                SegmentedPicker {
                    options: ["Sistema", "Sal"]
                    segmentNames: ["segment0", "segment1"]
                    currentIndex: 0
                    scheme: holder.scheme
                }
                TaldoField { objectName: "field"; width: 200; scheme: holder.scheme }
                TaldoCheckBox { objectName: "check"; text: "Sesión clave"; scheme: holder.scheme }
                LibraryIconButton { objectName: "icon"; glyph: "trash"; label: "Borrar"; scheme: holder.scheme }
                WorkoutButton { objectName: "ride"; title: "TERMINAR"; tone: 2; scheme: holder.scheme }
            }
        }
    }

    GuardedTestCase {
        name: "Components"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                const inContent = find(item.contentItem, name)
                if (inContent)
                    return inContent
            }
            return null
        }

        function test_linkButtonCapitalsAndDisabled() {
            const button = createTemporaryObject(link, page)
            compare(button.contentItem.text, "MES SIGUIENTE ›")
            compare(button.contentItem.font.pixelSize, 12)
            fuzzyCompare(button.contentItem.font.letterSpacing, 1.44, 1 / 64)
            compare(button.opacity, 1)
            mouseClick(button)
            compare(button.presses, 1)
            button.enabled = false
            compare(button.opacity, 0.4)
            mouseClick(button)
            compare(button.presses, 1, "a disabled link ignores clicks")
        }

        function test_statTileRows() {
            const holder = createTemporaryObject(statTile, page)
            const tile = holder.tile
            verify(!find(tile, "note").visible, "no note, two rows")
            compare(find(tile, "figure").children[0].text, "—")
            tile.unit = "W"
            compare(find(tile, "figure").children[1].visible, true, "the dash keeps its unit")
            tile.value = "250"
            tile.note = "Plan"
            verify(find(tile, "note").visible)
            compare(find(tile, "note").text, "Plan")
            compare(find(tile, "figure").children[0].text, "250")
        }

        function test_bulletListRows() {
            const holder = createTemporaryObject(bullets, page)
            const list = holder.list
            waitForRendering(list)
            compare(list.implicitHeight, 0, "no lines draw nothing")
            list.lines = ["Igual", "Igual"]
            const rows = Array.from(list.children).filter(c => c.hasOwnProperty("modelData"))
            compare(rows.length, 2, "two equal lines are both shown")
            compare(rows[0].children[0].text, "·")
            compare(rows[1].children[1].text, "Igual")
        }

        function test_bodyTextGrows() {
            const holder = createTemporaryObject(body, page)
            waitForRendering(holder)
            verify(holder.text.lineCount > 2)
            verify(holder.text.height >= holder.text.contentHeight, "never cut")
            compare(holder.text.width, 120)
        }

        // The chosen segment is drawn in the selected control's colours and
        // every other one in the well's, in both schemes.
        function test_segmentedPickerShowsTheChosenSegment_data() {
            return [{ tag: "dark", scheme: Design.Dark }, { tag: "light", scheme: Design.Light }]
        }
        function test_segmentedPickerShowsTheChosenSegment(data) {
            const p = createTemporaryObject(segmented, page, { scheme: data.scheme, currentIndex: 1 })
            waitForRendering(p)
            const chosen = Design.segmentFill(true, data.scheme)
            const flat = Design.segmentFill(false, data.scheme)
            verify(!Qt.colorEqual(chosen, flat), "the chosen fill differs from the others")
            verify(!Qt.colorEqual(Design.segmentText(true, data.scheme), Design.segmentText(false, data.scheme)))
            compare(Design.segmentFill(true, data.scheme), Design.color("pacifico-soft", data.scheme))
            compare(Design.segmentBorder(true, data.scheme), Design.color("pacifico", data.scheme))

            const image = grabImage(p)
            for (let i = 0; i < 3; ++i) {
                const segment = find(p, "s" + i)
                verify(segment.width > 0)
                const inside = segment.mapToItem(p, 4, segment.height / 2)
                const expected = i === 1 ? chosen : flat
                verify(Qt.colorEqual(image.pixel(inside.x, inside.y), expected),
                       "segment " + i + " drawn " + image.pixel(inside.x, inside.y) + ", expected " + expected)
                verify(Qt.colorEqual(segment.contentItem.color, Design.segmentText(i === 1, data.scheme)))
                compare(segment.Accessible.checked, i === 1)
            }

            p.currentIndex = -1
            waitForRendering(p)
            const none = grabImage(p)
            for (let j = 0; j < 3; ++j) {
                const s = find(p, "s" + j)
                const at = s.mapToItem(p, 4, s.height / 2)
                verify(Qt.colorEqual(none.pixel(at.x, at.y), flat), "nothing chosen, nothing marked")
            }
        }

        function test_segmentedPickerPicksAndSharesItsWidth() {
            const p = createTemporaryObject(segmented, page, { currentIndex: 0 })
            mouseClick(find(p, "s2"))
            mouseClick(find(p, "s0"))
            compare(p.pickedIndexes, [2, 0], "the chosen one too")
            compare(p.currentIndex, 0, "what is chosen follows the owner only")
            p.width = 420
            waitForRendering(p)
            compare(find(p, "s0").width, find(p, "s2").width)
            verify(find(p, "s1").x + find(p, "s1").width <= find(p, "s2").x)
            p.enabled = false
            mouseClick(find(p, "s1"))
            compare(p.pickedIndexes, [2, 0])
            compare(p.opacity, Design.disabledOpacity)
        }

        function rings(item) {
            return findAll(item, found => found.objectName === "focusRing")
        }

        // Tab walks the controls and the one it reaches, and only that one,
        // shows the ring in the design's selected outline; a click focuses
        // without it.
        function test_tabShowsTheFocusRing_data() {
            return [{ tag: "dark", scheme: Design.Dark }, { tag: "light", scheme: Design.Light }]
        }
        function test_tabShowsTheFocusRing(data) {
            const holder = createTemporaryObject(focusables, page, { scheme: data.scheme })
            const order = ["primary", "secondary", "link", "segment0", "segment1", "field", "check", "icon", "ride"]
            const ring = Design.focusRingColor(data.scheme)
            compare(rings(holder).length, order.length, "one ring per control")
            holder.forceActiveFocus()
            for (const name of order) {
                keyClick(Qt.Key_Tab)
                const control = find(holder, name)
                verify(control.activeFocus, name + " has the focus")
                const shown = rings(holder).filter(r => r.visible)
                compare(shown.length, 1, name + " alone shows a ring")
                verify(control === shown[0].parent || control.background === shown[0].parent
                       || control.indicator === shown[0].parent, name + " shows its own ring")
                waitForRendering(holder)
                const edge = shown[0].mapToItem(holder, 1, shown[0].height / 2)
                const drawn = grabImage(holder).pixel(edge.x, edge.y)
                verify(Qt.colorEqual(drawn, ring), name + " ring drawn " + drawn + ", expected " + ring)
            }
            const primary = find(holder, "primary")
            const size = Qt.size(primary.width, primary.height)
            mouseClick(primary)
            verify(primary.activeFocus, "a click focuses the button")
            compare(rings(holder).filter(r => r.visible).length, 0, "but shows no ring")
            compare(Qt.size(primary.width, primary.height), size, "the ring takes no room")
            mouseClick(find(holder, "field"))
            verify(find(holder, "field").activeFocus)
            compare(rings(holder).filter(r => r.visible).length, 0, "nor for a field")
        }

        // Return on a focused button presses that button, never the main
        // button of what holds it.
        function test_returnPressesTheFocusedButton() {
            const holder = createTemporaryObject(focusables, page)
            holder.forceActiveFocus()
            for (const name of ["primary", "secondary", "link"]) {
                keyClick(Qt.Key_Tab)
                const control = find(holder, name)
                const spy = createTemporaryObject(signalSpy, holder, { target: control, signalName: "clicked" })
                keyClick(Qt.Key_Return)
                compare(spy.count, 1, name + " pressed by Return")
            }
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Tab)
            for (const name of ["icon", "ride"]) {
                const control = find(holder, name)
                verify(control.activeFocus, name + " has the focus")
                const spy = createTemporaryObject(signalSpy, holder, { target: control, signalName: "clicked" })
                keyClick(Qt.Key_Enter)
                compare(spy.count, 1, name + " pressed by Enter")
                keyClick(Qt.Key_Tab)
            }
            compare(holder.unclaimedReturns, 0, "no Return went past a focused button")
            find(holder, "field").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(holder.unclaimedReturns, 1, "Return in a field reaches the holder")
        }

        function test_datePickerPicksAndPages() {
            const p = createTemporaryObject(picker, page)
            p.day = "2024-03-13"
            compare(p.title, "marzo 2024")
            waitForRendering(p)
            const march14 = find(p, "day-2024-03-14")
            verify(march14 !== null)
            verify(find(p, "day-2024-02-26") !== null, "the grid starts on the Monday before the first")
            mouseClick(march14)
            compare(p.day, "2024-03-14")
            compare(p.pickedDays, ["2024-03-14"])
            mouseClick(find(p, "nextMonth"))
            compare(p.title, "abril 2024")
            tryVerify(() => find(p, "day-2024-04-30") !== null)
        }

        function test_datePickerMinimum() {
            const p = createTemporaryObject(picker, page)
            p.minimumDay = "2024-03-13"
            p.day = "2024-03-20"
            waitForRendering(p)
            verify(!find(p, "previousMonth").enabled)
            mouseClick(find(p, "day-2024-03-12"))
            compare(p.day, "2024-03-20", "a day before the minimum cannot be picked")
            compare(p.pickedDays, [])
            mouseClick(find(p, "day-2024-03-13"))
            compare(p.day, "2024-03-13")
        }
    }
}
