import QtQuick
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

// Tab and Shift+Tab scroll each control they reach into view, ring and all:
// on the home page, below the fold of a short window, and in the settings
// window, which keeps its own follower.
Item {
    id: page
    width: 1280
    height: 800

    FocusInView {}

    // Today's session, six remembered devices and no metabolic profile
    // yet: "Abrir Dispositivos" and "Ir a Tests" lie below the fold.
    QtObject {
        id: homeScreen
        property string greeting: "Hola, Ana"
        property string dateLine: "Lun 1 jul"
        property var headerChip: null
        property string todayLabel: "Revavez hoy"
        property var freshnessChip: ({ text: "Datos de hoy 07:05", tone: Design.Neutral })
        property bool invitationShown: false
        property string noSessionText: ""
        property bool sessionShown: true
        property string title: "Umbral 2x20"
        property var chips: [{ text: "Hoy", tone: Design.Accent }]
        property var tiles: [{ label: "Duración", value: "1:05:00" }, { label: "TSS", value: "78" }]
        property var blocks: null
        property bool blocksShown: false
        property string programNote: ""
        property bool programNoteShown: false
        property bool openShown: true
        property bool openEnabled: true
        property bool resultsShown: false
        property string message: ""
        property bool messageShown: false
        property bool weekShown: true
        property string weekValue: "92 %"
        property string weekChip: "TSS"
        property string sessionsLine: "2 de 4 sesiones · 1:30:00 de 3:00:00"
        property string tssLine: "TSS 155 de 300"
        property bool tssLineShown: true
        property bool weekNoteShown: false
        function weekColor(scheme) { return Design.color("good", scheme) }
        property var onlineChip: ({ text: "En línea", tone: Design.Good })
        property string pendingWrites: "0"
        property string blockedWrites: "0"
        property bool blockedShown: false
        property string lastPull: "hoy 07:05"
        property bool guestNoteShown: false
        property var deviceRows: ["Rodillo", "Banda", "Potenciómetro", "Cadencia", "Velocidad", "Banda de repuesto"].map((name, i) => ({
            id: String(i), name: name, slot: "Recordado", battery: 80, batteryShown: true,
            chip: { text: "Recordado", tone: Design.Neutral }
        }))
        property bool devicesNoteShown: false
        property bool metabolicShown: false
        property string metabolicChip: ""
        property var metabolicTiles: []
        property string archetype: ""
        property string explanation: ""
        property string metabolicNote: ""
        property bool metabolicNoteShown: false
        property string metabolicEmpty: "Sin perfil metabólico todavía."
        property bool metabolicEmptyShown: true
        property int clicks: 0
        function startFree() {}
        function openInTrainer() {}
        function showResults() {}
        function openSync() {}
        function openDevices() {}
        function openTests() { ++clicks }
    }
    Component {
        id: homeArea
        ScreenArea {
            property alias view: home
            HomePage {
                id: home
                anchors.fill: parent
                screen: homeScreen
            }
        }
    }
    Component {
        id: settingsWindow
        SettingsWindow {}
    }

    GuardedTestCase {
        name: "FocusInView"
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

        function within(item, ancestor) {
            for (let it = item; it; it = it.parent) {
                if (it === ancestor)
                    return true
            }
            return false
        }

        // The control's place in the view, with its ring around it.
        function placeIn(item, view) {
            const r = item.mapToItem(view, 0, 0, item.width, item.height)
            const m = Design.focusRingOutset
            return { x: r.x - m, y: r.y - m, right: r.x + r.width + m, bottom: r.y + r.height + m }
        }
        function wholeIn(item, view) {
            const r = placeIn(item, view)
            return r.x >= -0.5 && r.y >= -0.5 && r.right <= view.width + 0.5 && r.bottom <= view.height + 0.5
        }
        function describe(item, view) {
            const r = placeIn(item, view)
            return (item.title || item.text || item.objectName || String(item)) + " at y " + r.y + " to "
                + r.bottom + " in a view " + view.height + " high"
        }

        // Presses Tab (with Shift, backwards) until the focus leaves
        // `scroller` or comes back to a control it reached; each control
        // reached lies whole inside the scroller's view. Answers them in order.
        function walk(window, scroller, modifiers) {
            const view = scroller.contentItem
            const reached = []
            for (let i = 0; i < 80; ++i) {
                keyClick(Qt.Key_Tab, modifiers)
                const item = window.activeFocusItem
                if (!item || !within(item, scroller) || reached.indexOf(item) >= 0)
                    break
                reached.push(item)
                verify(wholeIn(item, view), describe(item, view))
            }
            return reached
        }

        // Down the page, where Tab from the last control comes back to the
        // first, at the top; then up the page the other way round.
        function walkBothWays(window, scroller, below) {
            const view = scroller.contentItem
            scroller.forceActiveFocus()
            const down = walk(window, scroller, Qt.NoModifier)
            verify(down.length > 3, "controls reached: " + down.length)
            verify(down.some(c => c.title === below), below + " reached")
            compare(window.activeFocusItem, down[0], "back at the first control")
            verify(wholeIn(down[0], view), describe(down[0], view))
            const up = walk(window, scroller, Qt.ShiftModifier)
            compare(up.length, down.length, "the same controls on the way up")
            compare(up[0], down[down.length - 1])
            compare(up[up.length - 1], down[0])
        }

        function titled(item, title) {
            return findAll(item, i => i.title === title)[0]
        }

        function test_homePage_data() {
            return [
                { tag: "1024x680", window: Qt.size(1024, 680) },
                { tag: "1280x800", window: Qt.size(1280, 800) }
            ]
        }
        function test_homePage(data) {
            const area = createTemporaryObject(homeArea, page, { window: data.window })
            const home = area.view
            const link = titled(home, "Ir a Tests")
            waitForRendering(home)
            verify(!wholeIn(link, home.contentItem), "below the fold: " + describe(link, home.contentItem))
            walkBothWays(page.Window.window, home, "Ir a Tests")
        }

        function test_settingsWindow() {
            const window = createTemporaryObject(settingsWindow, page)
            window.open()
            tryVerify(() => window.activeFocusItem !== null, hangGuard, "the window has the keyboard")
            const view = find(window.contentItem, "settingsView")
            const diagnostics = find(view, "openDiagnostics")
            waitForRendering(view)
            verify(!wholeIn(diagnostics, view.contentItem), "below the fold: " + describe(diagnostics, view.contentItem))
            walkBothWays(window, view, diagnostics.title)
        }

        // Scrolled to its end, a page shows its last card whole with the
        // 32-point margin below it, as it has above its first: below the
        // last item that shows, not below a spacer at the column's end.
        function endsWithItsMargin(scroller) {
            const flick = scroller.contentItem
            const column = Array.from(flick.contentItem.children).reduce((a, b) => (b.height > a.height ? b : a))
            flick.contentY = flick.contentHeight - flick.height
            verify(flick.contentY > 0, "the page scrolls")
            compare(column.y, 32)
            const last = Math.max(...Array.from(column.children)
                                  .filter(item => item.visible && item.width > 0 && item.height > 0)
                                  .map(item => item.y + item.height))
            compare(flick.contentHeight - (column.y + last), 32, "the margin below the last card")
        }
        function test_pagesEndWithTheirMargin() {
            const area = createTemporaryObject(homeArea, page, { window: Qt.size(1024, 680) })
            waitForRendering(area.view)
            endsWithItsMargin(area.view)
            const window = createTemporaryObject(settingsWindow, page)
            window.open()
            const view = find(window.contentItem, "settingsView")
            waitForRendering(view)
            endsWithItsMargin(view)
        }

        // A click moves nothing, even on a control partly out of view.
        function test_clickLeavesThePage() {
            const area = createTemporaryObject(homeArea, page, { window: Qt.size(1024, 680) })
            const home = area.view
            const view = home.contentItem
            const link = titled(home, "Ir a Tests")
            waitForRendering(home)
            // The link's lower half shows at the top of the page.
            view.contentY = link.mapToItem(view.contentItem, 0, 0).y + link.height / 2
            const before = view.contentY
            verify(before > 0)
            homeScreen.clicks = 0
            mouseClick(link, link.width / 2, link.height - 2)
            compare(homeScreen.clicks, 1)
            verify(link.activeFocus, "the click focuses the link")
            compare(view.contentY, before)
        }
    }
}
