import QtQuick
import QtQuick.Layouts
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Item {
    id: page
    width: 900
    height: 700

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
}
