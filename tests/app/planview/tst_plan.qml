import QtQuick
import QtQuick.Controls
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Item {
    id: page
    width: 1280
    height: 900

    // The window's own surface, as the main window paints it.
    Rectangle {
        anchors.fill: parent
        color: Design.color("bg-000", Design.scheme)
    }

    Component {
        id: planView
        PlanView { anchors.fill: parent }
    }
    Component {
        id: screenArea
        ScreenArea {}
    }

    GuardedTestCase {
        name: "Plan"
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

        // A click once the layouts have placed what changed.
        function tap(view, item) {
            waitForRendering(view, 300)
            mouseClick(item)
        }

        // The guest's partition with the plan of March 2024 in its cache.
        function initTestCase() {
            AppModel.startFromView()
            tryVerify(() => AppModel.isStarted)
            AppModel.continueAsGuestFromView()
            tryVerify(() => AppModel.isGuest)
            testPlan.seed()
            tryVerify(() => testPlan.seeded)
        }

        function init() {
            testPlan.setOnline(true)
            tryVerify(() => testPlan.isOnline())
            testPlan.storeTab("calendar")
        }

        // What a test changed of the whole run, also when it failed: the
        // scheme, and the week of long titles and results.
        function cleanup() {
            Design.scheme = Design.Dark
            page.Window.window.height = page.height
            if (testPlan.longNames) {
                testPlan.seed(false)
                tryVerify(() => testPlan.seeded)
            }
        }

        // Until the plan screen's load has ended: the threshold session's
        // card carries the chip of its downloaded program, the last thing
        // loaded.
        function planLoaded(view) {
            tryVerify(() => {
                const card = find(view, "card-p-umbral")
                return card !== null && card.modelData.chips.some(c => c.text === "sin conexión")
            })
        }

        function openPlan() {
            const view = createTemporaryObject(planView, page)
            planLoaded(view)
            waitForRendering(view)
            return view
        }

        function test_1_tabKeptInTheUserDefaults() {
            let view = openPlan()
            verify(find(view, "freshness").visible)
            verify(find(view, "refresh").visible)
            tap(view, find(view, "tabTests"))
            compare(testPlan.storedTab(), "tests")
            verify(!find(view, "freshness").visible, "the tests tab has no freshness chip")
            verify(!find(view, "refresh").visible)
            verify(!find(view, "calendarContent").visible)
            view.destroy()
            view = createTemporaryObject(planView, page)
            compare(find(view, "planTabs").currentIndex, 1)
            // The chosen tab is the one drawn as chosen.
            compare(find(view, "tabTests").checked, true)
            compare(find(view, "tabCalendar").checked, false)
            verify(Qt.colorEqual(find(view, "tabTests").background.color, Design.segmentFill(true, view.scheme)))
            verify(Qt.colorEqual(find(view, "tabCalendar").background.color, Design.segmentFill(false, view.scheme)))

            testPlan.storeTab("agenda")
            view.destroy()
            view = createTemporaryObject(planView, page)
            compare(find(view, "planTabs").currentIndex, -1, "no segment for an unknown tab")
            verify(find(view, "calendarContent").visible)
            verify(!find(view, "freshness").visible)
            verify(!find(view, "refresh").visible)
            verify(!find(view, "planLoading").visible)
        }

        function test_2_refreshNeedsAnAccountAndTheNetwork() {
            const view = openPlan()
            const refresh = find(view, "refresh")
            verify(refresh.visible)
            verify(!refresh.enabled, "a guest cannot pull")
            const chips = Array.from(find(view, "freshness").children).filter(c => c.hasOwnProperty("tone"))
            compare(chips.map(c => c.text), ["Sin cuenta", "Datos de hoy 11:00"])
            testPlan.setOnline(false)
            tryVerify(() => !testPlan.isOnline())
            verify(!refresh.enabled)
        }

        function test_3_cardAndGridTapsSelect() {
            const view = openPlan()
            tap(view, find(view, "card-p-umbral"))
            tryVerify(() => find(view, "detail-p-umbral") !== null)
            tryCompare(find(view, "detailTitle"), "text", "Umbral 2x20")
            tap(view, find(view, "cell-2024-03-15"))
            tryVerify(() => find(view, "detail-p-test") !== null, hangGuard, "the grid selects the day's first session")
            verify(find(view, "detail-p-umbral") === null)
            compare(find(view, "weekTitle").text, "Semana del lun 11 mar")
            tap(view, find(view, "cell-2024-03-27"))
            compare(find(view, "weekTitle").text, "Semana del lun 25 mar")
            verify(find(view, "detail-p-test") !== null, "a day without sessions keeps the selection")
            tap(view, find(view, "closeDetail"))
            tryVerify(() => find(view, "detail-p-test") === null)
        }

        function test_4_editSheetRoundTrip() {
            const view = openPlan()
            tap(view, find(view, "card-p-rodaje"))
            tryVerify(() => find(view, "detail-p-rodaje") !== null)
            const pane = find(view, "detail-p-rodaje")
            tryVerify(() => !pane.detail.loading)
            tap(view, find(pane, "edit"))
            tryVerify(() => find(Overlay.overlay, "editName").text === "Rodaje suave")
            const name = find(Overlay.overlay, "editName")
            name.text = "Rodaje largo"
            tap(view, find(Overlay.overlay, "editSave"))
            tryCompare(pane.detail, "message", "Cambio en cola: se enviará a TALDO.")
            verify(!pane.detail.editing)
            testPlan.readOutbox()
            tryVerify(() => testPlan.outboxKinds.indexOf("patchPlanned") >= 0)
            tryVerify(() => find(find(view, "card-p-rodaje"), "cardTitle").text === "Rodaje largo")
        }

        // The edit sheet has the keyboard: Escape cancels it, unchanged;
        // Return in the name field saves.
        function test_4b_editSheetKeys() {
            const view = openPlan()
            tap(view, find(view, "card-p-rodaje"))
            tryVerify(() => find(view, "detail-p-rodaje") !== null)
            const pane = find(view, "detail-p-rodaje")
            tryVerify(() => !pane.detail.loading)
            tap(view, find(pane, "edit"))
            tryVerify(() => pane.detail.editing && find(Overlay.overlay, "editName").text !== "")
            const title = find(Overlay.overlay, "editName").text
            find(Overlay.overlay, "editName").text = title + " bis"
            keyClick(Qt.Key_Escape)
            tryVerify(() => !pane.detail.editing)
            compare(pane.detail.message, "", "nothing queued")

            tap(view, find(pane, "edit"))
            tryVerify(() => pane.detail.editing && find(Overlay.overlay, "editName").text === title)
            const name = find(Overlay.overlay, "editName")
            name.forceActiveFocus()
            name.text = title + " bis"
            keyClick(Qt.Key_Return)
            tryCompare(pane.detail, "message", "Cambio en cola: se enviará a TALDO.")
            verify(!pane.detail.editing)
            tryVerify(() => find(find(view, "card-p-rodaje"), "cardTitle").text === title + " bis")
        }

        // In a window too short for its form, the edit sheet stays inside
        // the window, below its top, and scrolls the form: every control
        // whole and within reach, the notes field as wide as its column.
        function test_4c_editSheetInAShortWindow() {
            const window = page.Window.window
            const view = openPlan()
            tap(view, find(view, "card-p-umbral"))
            tryVerify(() => find(view, "detail-p-umbral") !== null)
            const pane = find(view, "detail-p-umbral")
            tryVerify(() => !pane.detail.loading)
            window.height = 560
            tap(view, find(pane, "edit"))
            tryVerify(() => pane.detail.editing && find(Overlay.overlay, "editNotes").text !== "")
            waitForRendering(Overlay.overlay)
            compare(layoutCheck.faults(Overlay.overlay).join("\n"), "", "what is not whole in the sheet")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !pane.detail.editing)
        }

        function test_5_deleteBannerAndCancel() {
            const view = openPlan()
            // The week of 5 March holds the missed session.
            tap(view, find(view, "previousWeek"))
            tryVerify(() => find(view, "card-p-missed") !== null)
            tap(view, find(view, "card-p-missed"))
            tryVerify(() => find(view, "detail-p-missed") !== null)
            const pane = find(view, "detail-p-missed")
            verify(!find(pane, "deleteBanner").visible)
            tap(view, find(pane, "delete"))
            verify(find(pane, "deleteBanner").visible)
            tap(view, find(pane, "cancelDelete"))
            verify(!find(pane, "deleteBanner").visible)
            tap(view, find(pane, "delete"))
            const banner = find(pane, "deleteBanner")
            const action = banner.children[0].children[1]
            tap(view, action)
            tryVerify(() => find(view, "detail-p-missed") === null, hangGuard, "the pane closes")
            testPlan.readOutbox()
            tryVerify(() => testPlan.outboxKinds.indexOf("deletePlanned") >= 0)
            tryVerify(() => find(view, "card-p-missed") === null)
        }

        // In the smallest window, with the session's pane scrolled to its
        // end, what a press on its actions brings below them (the delete
        // confirmation, the outcome of a save) is scrolled into view, whole.
        function test_5c_whatTheActionsBringComesIntoView_data() {
            return [
                { tag: "delete", action: "delete", brought: "cancelDelete" },
                { tag: "save", action: "saveToLibrary", brought: "detailMessage" }
            ]
        }
        function test_5c_whatTheActionsBringComesIntoView(data) {
            const area = createTemporaryObject(screenArea, page, { window: Qt.size(1024, 680) })
            const view = createTemporaryObject(planView, area)
            planLoaded(view)
            tap(view, find(view, "card-p-umbral"))
            tryVerify(() => find(view, "detail-p-umbral") !== null)
            const pane = find(view, "detail-p-umbral")
            tryVerify(() => !pane.detail.loading)
            waitForRendering(view)
            const scroll = find(pane, "detailScroll")
            const content = scroll.contentItem
            verify(content.contentHeight > content.height, "the pane scrolls")
            content.contentY = content.contentHeight - content.height
            tap(view, find(pane, data.action))
            const brought = find(pane, data.brought)
            tryVerify(() => brought.visible)
            // Measured once the layouts have placed it.
            waitForRendering(view)
            tryVerify(() => {
                const shown = brought.mapToItem(scroll, 0, 0, brought.width, brought.height)
                return shown.y >= 0 && shown.y + shown.height <= scroll.height
            }, hangGuard, data.brought + " whole in the pane")
        }

        // The spinner shown beside "Actualizar" while the plan loads draws
        // edge to edge in its 16 points, in both schemes. A load here ends
        // before a frame is drawn (the platform refuses at once), so the
        // spinner's place is shown by hand.
        function test_5b_loadingSpinnerDrawnWhole_data() {
            return [{ tag: "dark", scheme: Design.Dark }, { tag: "light", scheme: Design.Light }]
        }
        function test_5b_loadingSpinnerDrawnWhole(data) {
            const view = openPlan()
            Design.scheme = data.scheme
            const spinner = find(view, "planLoading")
            spinner.parent.visible = true
            tryVerify(() => spinner.visible && spinner.running)
            compare(Qt.size(spinner.width, spinner.height), Qt.size(16, 16))
            verifyDrawnWhole(page, spinner)
        }

        function test_6_pictures() {
            const view = openPlan()
            view.screen.plan.goToday()
            tap(view, find(view, "card-p-umbral"))
            tryVerify(() => find(view, "detail-p-umbral") !== null)
            const pane = find(view, "detail-p-umbral")
            tryVerify(() => !pane.detail.loading)
            for (const scheme of [Design.Dark, Design.Light]) {
                Design.scheme = scheme
                waitForRendering(view)
                const image = grabImage(view)
                image.save(testPlan.snapshots + "/plan-" + (scheme === Design.Dark ? "dark" : "light") + ".png")
            }
            Design.scheme = Design.Dark
        }

        // Opened straight on the remembered tab, from the smallest window up:
        // on the tests tab every card holds its chips and every control is
        // whole; on the calendar tab so are the week, the month and, with a
        // session open, its detail beside them, in a week of long titles
        // and in a week of rides and results.
        function test_7_wholeAtEverySize_data() {
            return [
                { tag: "tests-1024x680", tab: "tests", window: Qt.size(1024, 680) },
                { tag: "tests-1280x800", tab: "tests", window: Qt.size(1280, 800) },
                { tag: "calendar-1024x680", tab: "calendar", window: Qt.size(1024, 680) },
                { tag: "calendar-1280x800", tab: "calendar", window: Qt.size(1280, 800) },
                { tag: "session-1024x680", tab: "calendar", window: Qt.size(1024, 680), session: true },
                { tag: "session-1280x800", tab: "calendar", window: Qt.size(1280, 800), session: true }
            ]
        }
        function test_7_wholeAtEverySize(data) {
            testPlan.storeTab(data.tab)
            if (data.session) {
                testPlan.seed(true)
                tryVerify(() => testPlan.seeded)
            }
            const area = createTemporaryObject(screenArea, page, { window: data.window })
            const view = createTemporaryObject(planView, area)
            if (data.tab === "tests") {
                tryVerify(() => find(view, "hrCalibration") !== null)
            } else {
                planLoaded(view)
            }
            if (data.session) {
                tap(view, find(view, "card-p-umbral"))
                tryVerify(() => find(view, "detail-p-umbral") !== null)
                tryVerify(() => !find(view, "detail-p-umbral").detail.loading)
            }
            // This week, then with a session open the week before, whose
            // days hold a ride without a plan and the sessions' results.
            const weeks = data.session ? ["", "-previous"] : [""]
            for (const week of weeks) {
                if (week !== "") {
                    tap(view, find(view, "previousWeek"))
                    tryVerify(() => find(view, "card-p-missed") !== null)
                }
                saveBothSchemes(area, testPlan.snapshots + "/plan-" + data.tag + week)
                compare(layoutCheck.faults(view).join("\n"), "", "what is not whole in " + data.tag + week)
                if (data.session && week === "") {
                    // The week scrolls to the selected session's day, and the
                    // wheel over it still scrolls the page.
                    const days = find(view, "weekScroll")
                    const card = find(view, "card-p-umbral")
                    const shown = card.mapToItem(days, 0, 0, card.width, card.height)
                    verify(shown.x >= 0 && shown.x + shown.width <= days.width,
                           "the selected day is in view: " + shown.x + "+" + shown.width + " in " + days.width)
                    const pageScroll = find(view, "calendarScroll").contentItem
                    mouseWheel(days, 20, 20, 0, -120)
                    tryVerify(() => pageScroll.contentY > 0, hangGuard, "the wheel over the week scrolls the page")
                    pageScroll.contentY = 0
                }
            }
        }

        // The week and the month lay their days out afresh whenever they
        // change, also when no frame has laid the window out since the last
        // change and the days they dropped are gone (as when a load ends, or
        // the window is resized, before the next frame): here the screen
        // lies outside any window, which never lays it out, in a pane so
        // narrow that the week scrolls, and is made wider at every page.
        // Paged back and forth, the days stay even, each as wide as it needs.
        function test_8_calendarRebuiltBetweenFrames_data() {
            return [
                { tag: "week", back: "previousWeek", forth: "nextWeek" },
                { tag: "month", back: "previousMonth", forth: "nextMonth" }
            ]
        }
        function test_8_calendarRebuiltBetweenFrames(data) {
            testPlan.seed(true)
            tryVerify(() => testPlan.seeded)
            const area = createTemporaryObject(screenArea, null, { window: Qt.size(760, 680) })
            const view = createTemporaryObject(planView, area)
            planLoaded(view)
            for (let i = 0; i < 4; ++i) {
                find(view, i % 2 === 0 ? data.back : data.forth).clicked()
                area.width += 8
                // The days the calendar dropped are deleted.
                wait(0)
            }
            const days = find(view, "weekScroll")
            verify(days.contentWidth > days.width + 0.5, "the week scrolls")
            const named = (item, prefix) => findAll(item, found => found.objectName.startsWith(prefix))
            const columns = named(days.contentItem, "day-")
            compare(columns.length, 7)
            for (const column of columns)
                verify(column.width + 0.5 >= column.contentMinimum,
                       column.objectName + ": " + column.width + " for " + column.contentMinimum)
            compare(new Set(columns.map(c => Math.round(c.width))).size, 1, "even days in the week")
            const cells = named(view, "cell-")
            compare(cells.length, 42)
            compare(new Set(cells.map(c => Math.round(c.width))).size, 1, "even days in the month")
        }
    }
}
