import QtQuick
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

// What an action of the upload card tells comes at the card's foot, after
// the click: the page brings it into view wherever the athlete had it.
Item {
    id: page
    width: 1280
    height: 800

    Component {
        id: screenArea
        ScreenArea {}
    }
    Component {
        id: resultsView
        ResultsView { anchors.fill: parent }
    }

    GuardedTestCase {
        name: "ResultsOutcome"
        when: windowShown

        // The part of `item` the page shows, in the page's coordinates.
        function shownPart(view, item) {
            const flick = view.contentItem
            const at = item.mapToItem(flick, 0, 0, item.width, item.height)
            return { top: at.y, bottom: at.y + at.height, height: flick.height }
        }

        // The export of a ride whose FIT file has gone fails, in a window
        // 1024 wide whose foot is at the button's (all the athlete needs
        // to see to click it) and then 24 points below: the failure line,
        // which lies below the button, shows whole each time, the same text
        // told twice too, and the page moves no more than that.
        function test_failedFitExportComesIntoView() {
            if (!AppModel.isStarted) {
                AppModel.startFromView()
                tryVerify(() => AppModel.isStarted)
            }
            if (!AppModel.isGuest) {
                AppModel.continueAsGuestFromView()
                tryVerify(() => AppModel.isGuest)
            }
            const id = testRides.store("Umbral progresivo con bloques largos de tempo y cadencia alta para la pretemporada",
                                       "/nonexistent/taldo/ride.fit")
            const area = createTemporaryObject(screenArea, page, { window: Qt.size(1024, 680) })
            const view = createTemporaryObject(resultsView, area)
            view.screen.select(id)
            tryVerify(() => view.screen.showsDetail)
            const button = findChild(view, "exportButton")
            const outcome = findChild(view, "outcome")
            tryVerify(() => button.enabled)
            verify(!outcome.visible)
            // The page still before it is measured: the upload's state read
            // (the button is enabled before it, and its lines come between
            // the button and the failure line) and the page laid out for it.
            tryVerify(() => view.screen.uploadCard.chip.text === "Solo en este equipo", 0,
                      "the upload's state is read")
            waitForRendering(area)

            for (const below of [0, 24]) {
                view.contentItem.contentY = 0
                area.height = Math.ceil(button.mapToItem(view.contentItem.contentItem, 0, button.height).y) + below
                tryVerify(() => Math.abs(shownPart(view, button).bottom - (view.height - below)) < 1)
                mouseClick(button)
                tryVerify(() => outcome.visible)
                compare(outcome.text, "No se encontró el archivo FIT.")
                compare(outcome.ink, "villarrica")
                // Laid out: the line below the button.
                tryVerify(() => shownPart(view, outcome).top > shownPart(view, button).bottom)
                waitForRendering(area)
                tryVerify(() => {
                    const line = shownPart(view, outcome)
                    return line.top >= 0 && line.bottom <= line.height
                }, 0, "the failure line shows whole")
                const line = shownPart(view, outcome)
                verify(line.bottom > line.height - 40, "the page moved no further than it had to")
                verify(shownPart(view, button).top >= 0, "the button stays in view")
                if (below === 0)
                    saveBothSchemes(area, testRides.snapshots + "/results-export-failed")
            }
        }

        // A failed export and then one that goes through: the red line of
        // the first goes with the second, which tells nothing; a failure
        // after it shows again.
        function test_aGoodExportLeavesNoFailureLine() {
            if (!AppModel.isStarted) {
                AppModel.startFromView()
                tryVerify(() => AppModel.isStarted)
            }
            if (!AppModel.isGuest) {
                AppModel.continueAsGuestFromView()
                tryVerify(() => AppModel.isGuest)
            }
            const fit = testRides.newPath("export.fit")
            const id = testRides.store("Tempo en llano", fit)
            const area = createTemporaryObject(screenArea, page, { window: Qt.size(1024, 680) })
            const view = createTemporaryObject(resultsView, area)
            view.screen.select(id)
            tryVerify(() => view.screen.showsDetail && view.screen.header.title === "Tempo en llano")
            const button = findChild(view, "exportButton")
            const outcome = findChild(view, "outcome")
            tryVerify(() => button.enabled)
            // The button where the athlete sees it.
            view.contentItem.contentY = Math.max(0, button.mapToItem(view.contentItem.contentItem, 0, 0).y - 200)
            waitForRendering(area)

            mouseClick(button)
            tryVerify(() => outcome.visible)
            compare(outcome.text, "No se encontró el archivo FIT.")
            verify(testRides.write(fit))
            mouseClick(button)
            tryVerify(() => !outcome.visible, 5000, "the failure line went with the good export")
            compare(view.screen.uploadCard.message, undefined)
            waitForRendering(area)
            saveBothSchemes(area, testRides.snapshots + "/results-export-after-failure")

            testRides.newPath("export.fit")
            mouseClick(button)
            tryVerify(() => outcome.visible)
            compare(outcome.text, "No se encontró el archivo FIT.")
            // The next test opens its own ride from the history.
            view.screen.back()
            tryVerify(() => !view.screen.showsDetail)
        }
    }
}
