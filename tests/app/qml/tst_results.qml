import QtQuick
import QtQuick.Layouts
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Item {
    id: page
    width: 1280
    height: 800

    QtObject {
        id: actions
        property var calls: []
        function save() { calls.push("save") }
        function retry() { calls.push("retry") }
        function exportFit() { calls.push("exportFit") }
        function askDiscard() { calls.push("askDiscard") }
        function cancelDiscard() { calls.push("cancelDiscard") }
        function discard() { calls.push("discard") }
    }

    function card(overrides) {
        var base = {
            chip: { text: "Pendiente de subir", tone: Design.Warn },
            tiles: [],
            upload: { shown: true, enabled: true },
            retry: { shown: false, enabled: false },
            exportFit: { shown: true, enabled: true },
            discard: { shown: true, enabled: true },
            lines: [],
            confirm: false,
            question: "¿Descartar esta sesión? Se borran sus datos y el archivo FIT de este equipo.",
            messageIsError: false
        }
        for (var key in overrides)
            base[key] = overrides[key]
        return base
    }

    Component {
        id: screenArea
        ScreenArea {}
    }
    Component {
        id: resultsView
        ResultsView { anchors.fill: parent }
    }
    Component {
        id: uploadCard
        ColumnLayout {
            width: 700
            property alias card: inner
            ResultsUploadCard {
                id: inner
                screen: actions
                card: page.card({})
            }
        }
    }

    GuardedTestCase {
        name: "ResultsUploadCard"
        when: windowShown

        function init() { actions.calls = [] }

        function test_buttonsFollowTheCard() {
            var c = createTemporaryObject(uploadCard, page).card
            var upload = findChild(c, "uploadButton")
            var retry = findChild(c, "retryButton")
            var discard = findChild(c, "discardButton")
            tryCompare(upload, "visible", true)
            compare(retry.visible, false)
            mouseClick(upload)
            mouseClick(discard)
            compare(actions.calls, ["save", "askDiscard"])

            c.card = page.card({ upload: { shown: true, enabled: false } })
            tryCompare(upload, "enabled", false)
            mouseClick(upload)
            compare(actions.calls, ["save", "askDiscard"])
        }

        function test_discardConfirmation() {
            var c = createTemporaryObject(uploadCard, page).card
            var banner = findChild(c, "discardBanner")
            var cancel = findChild(c, "cancelDiscard")
            compare(banner.visible, false)
            c.card = page.card({ confirm: true })
            tryCompare(banner, "visible", true)
            compare(banner.text, "¿Descartar esta sesión? Se borran sus datos y el archivo FIT de este equipo.")
            mouseClick(cancel)
            compare(actions.calls, ["cancelDiscard"])
        }

        function test_outcomeLine() {
            var c = createTemporaryObject(uploadCard, page).card
            c.card = page.card({ message: "No se encontró el archivo FIT.", messageIsError: true })
            var outcome = findChild(c, "outcome")
            tryCompare(outcome, "visible", true)
            compare(outcome.text, "No se encontró el archivo FIT.")
            compare(outcome.ink, "villarrica")
        }
    }

    GuardedTestCase {
        name: "ResultsView"
        when: windowShown

        // A ride with a long title and a whole summary: every label of the
        // summary reads whole, and every control is whole, from the smallest
        // window up.
        function test_detailWholeAtEverySize_data() {
            return [
                { tag: "1024x680", window: Qt.size(1024, 680) },
                { tag: "1280x800", window: Qt.size(1280, 800) }
            ]
        }
        function test_detailWholeAtEverySize(data) {
            if (!AppModel.isStarted) {
                AppModel.startFromView()
                tryVerify(() => AppModel.isStarted)
            }
            if (!AppModel.isGuest) {
                AppModel.continueAsGuestFromView()
                tryVerify(() => AppModel.isGuest)
            }
            const id = testRides.store("Umbral progresivo con bloques largos de tempo y cadencia alta para la pretemporada")
            const area = createTemporaryObject(screenArea, page, { window: data.window })
            const view = createTemporaryObject(resultsView, area)
            for (const detail of [true, false]) {
                if (detail)
                    view.screen.select(id)
                else
                    view.screen.back()
                tryVerify(() => view.screen.showsDetail === detail)
                saveBothSchemes(area, testRides.snapshots + "/results-" + (detail ? "detail-" : "history-") + data.tag)
                compare(layoutCheck.faults(view).join("\n"), "", "what is not whole")
            }
        }
    }
}
