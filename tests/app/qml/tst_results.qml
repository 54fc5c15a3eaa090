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
    // The page of a drawn fixture, as wide as its 1100-point column and its
    // margins; the test gives it the fixture's height.
    Component {
        id: pictureArea
        Rectangle {
            width: 1164
            color: Design.color("bg-000", Design.scheme)
        }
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

        function startAsGuest() {
            if (!AppModel.isStarted) {
                AppModel.startFromView()
                tryVerify(() => AppModel.isStarted)
            }
            if (!AppModel.isGuest) {
                AppModel.continueAsGuestFromView()
                tryVerify(() => AppModel.isGuest)
            }
        }

        // The results page over `area` showing the detail of the ride `id`,
        // titled `title`, once drawn: the page may first show the ride
        // selected before.
        function openDetail(area, id, title) {
            const view = createTemporaryObject(resultsView, area)
            view.screen.select(id)
            tryVerify(() => view.screen.showsDetail && view.screen.header.title === title)
            waitForRendering(view)
            return view
        }

        // What the card titled `title` under `item` draws, in reading order:
        // its title, then its empty text or its rows.
        function cardTexts(item, title) {
            const titles = findAll(item, found => found.text === title && found.visible)
            if (titles.length !== 1)
                return [titles.length + " cards titled " + title]
            const body = titles[0].parent
            return findAll(body, found => found !== body && typeof found.text === "string")
                .filter(found => found.visible && found.width > 0 && found.height > 0)
                .map(found => found.text)
        }

        // A ride with a long title, a whole summary, laps, a pause and
        // changes: every label of the detail reads whole, and every control
        // is whole, from the smallest window up.
        function test_detailWholeAtEverySize_data() {
            return [
                { tag: "1024x680", window: Qt.size(1024, 680) },
                { tag: "1280x800", window: Qt.size(1280, 800) }
            ]
        }
        function test_detailWholeAtEverySize(data) {
            startAsGuest()
            const id = testRides.storeWithEvents("Umbral progresivo con bloques largos de tempo y cadencia alta para la pretemporada")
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
                if (detail) {
                    // The page's end too, where the laps, pauses and changes are.
                    const flickable = view.contentItem
                    flickable.contentY = flickable.contentHeight - flickable.height
                    saveBothSchemes(area, testRides.snapshots + "/results-detail-end-" + data.tag)
                    flickable.contentY = 0
                }
            }
        }

        // The detail draws the ride's laps, pauses and changes, each card
        // with its rows; a ride with none of them shows each card's empty text.
        function test_lapsPausesAndChanges_data() {
            return [
                {
                    tag: "a lap of each kind, a pause and two changes", events: true, cards: [
                        ["Laps", "1", "Calentamiento", "0:00", "10:00", "paso", "2", "Bloque 1", "10:00", "20:00", "manual",
                         "3", "—", "30:00", "32:05", "fin"],
                        ["Pausas", "en 1:30", "0:30"],
                        ["Modificaciones durante la ejecución", "12:04", "Intensidad 105 %", "Bloque 1", "31:40", "Modo pendiente"]
                    ]
                },
                {
                    tag: "none", events: false, cards: [
                        ["Laps", "Sin laps."],
                        ["Pausas", "Sin pausas."],
                        ["Modificaciones durante la ejecución", "Ninguna: se siguió el programa."]
                    ]
                }
            ]
        }
        function test_lapsPausesAndChanges(data) {
            startAsGuest()
            const id = data.events ? testRides.storeWithEvents(data.tag) : testRides.store(data.tag)
            const area = createTemporaryObject(screenArea, page, { window: Qt.size(1280, 800) })
            const view = openDetail(area, id, data.tag)
            for (const card of data.cards)
                compare(cardTexts(view, card[0]), card, card[0])
        }

        // A lap's step name of any length, from the smallest window to a wide
        // one: the name gives way (cut with an ellipsis once it has no room),
        // the times and the trigger chip stay whole inside the laps card, and
        // the start, duration and chip columns line up whatever chip a row
        // has ("FIN" is narrower than "MANUAL"). The change made in that step
        // names it too, and keeps inside its own card.
        function test_longStepNamesGiveWay_data() {
            const rows = []
            const names = ["Tempo sostenido en llano", "Bloque de fuerza en subida larga",
                           "Umbral progresivo con bloques largos de tempo y cadencia alta en la pretemporada"]
            for (const size of [Qt.size(1024, 680), Qt.size(1680, 1050)])
                for (const name of names)
                    rows.push({ tag: size.width + "x" + size.height + " " + name.length, window: size, name: name })
            return rows
        }
        function test_longStepNamesGiveWay(data) {
            startAsGuest()
            const title = "Bloques " + data.tag
            const id = testRides.storeWithEvents(title, data.name)
            // The test's window as large as the one looked at, for the pictures.
            const window = page.Window.window
            const size = Qt.size(window.width, window.height)
            window.width = Math.max(size.width, data.window.width)
            window.height = Math.max(size.height, data.window.height)
            try {
                longStepNamesAt(data, title, id)
            } finally {
                window.width = size.width
                window.height = size.height
            }
        }
        function longStepNamesAt(data, title, id) {
            const area = createTemporaryObject(screenArea, page, { window: data.window })
            const view = openDetail(area, id, title)
            const flickable = view.contentItem
            flickable.contentY = Math.max(0, flickable.contentHeight - flickable.height)
            waitForRendering(view)
            compare(layoutCheck.faults(view).join("\n"), "", "what is not whole")

            const card = title => findAll(view, found => found.text === title)[0].parent.parent.parent
            const laps = card("Laps")
            const pauses = card("Pausas")
            const box = item => item.mapToItem(view, 0, 0, item.width, item.height)
            const named = name => findAll(laps, found => found.objectName === name && found.visible)
            const steps = named("lapStep"), starts = named("lapStart"), durations = named("lapDuration"),
                  chips = named("lapTrigger")
            compare(chips.length, 3)
            compare(chips.map(chip => chip.text), ["paso", "manual", "fin"])
            const inner = box(laps)
            const side = box(pauses)
            for (let i = 0; i < 3; ++i) {
                const chip = box(chips[i])
                verify(chip.x + chip.width <= inner.x + inner.width + 0.5, "chip " + i + " inside the laps card")
                verify(chip.x + chip.width <= side.x, "chip " + i + " clear of the pauses card")
                compare(chips[i].width, chips[i].implicitWidth, "chip " + i + " whole")
                for (const time of [starts[i], durations[i]])
                    verify(!time.truncated && time.width >= time.implicitWidth - 0.5, "time " + time.text + " whole")
                // The columns of every row where the first row has them.
                compare(Math.round(box(starts[i]).x + starts[i].width), Math.round(box(starts[0]).x + starts[0].width),
                        "start of row " + i)
                compare(Math.round(box(durations[i]).x), Math.round(box(durations[0]).x), "duration of row " + i)
                compare(Math.round(chip.x), Math.round(box(chips[0]).x), "chip of row " + i)
                verify(box(steps[i]).x + steps[i].width <= box(starts[i]).x, "the name ends before the start")
            }
            // The long name is the one that gives way.
            const step = steps[1]
            compare(step.text, data.name)
            compare(step.lineCount, 1)
            if (data.window.width === 1024 && data.name.length > 60)
                verify(step.truncated, "a long name is cut")
            const changed = findAll(card("Modificaciones durante la ejecución"),
                                    found => found.objectName === "changeStep" && found.visible)
            compare(changed.map(found => found.text), [data.name])
            compare(changed[0].lineCount, 1)
            saveBothSchemes(area, testRides.snapshots + "/results-laps-" + data.tag.replace(" ", "-"))
        }

        // The laps lay out once as the page narrows and widens (the sidebar
        // opening after a ride): the laps card takes what the column of
        // pauses and changes leaves, which keeps its 360 points.
        function test_lapsFollowTheWidth() {
            failOnWarning(/Polish loop/)
            startAsGuest()
            const id = testRides.storeWithEvents("Bloques de tempo")
            const area = createTemporaryObject(screenArea, page, { window: Qt.size(1280, 800) })
            const view = openDetail(area, id, "Bloques de tempo")
            const card = title => findAll(view, found => found.text === title)[0].parent.parent.parent
            const laps = card("Laps")
            const pauses = card("Pausas")
            for (const width of [1030, 980, 900, 791, 850, 1047]) {
                area.width = width
                wait(20)
            }
            waitForRendering(view)
            compare(pauses.width, 360)
            compare(laps.width, laps.parent.width - 16 - 360)
        }

        // The detail's fixture, drawn whole in both schemes as taldo-snap
        // draws it, with the rows of its laps card.
        function test_detailFixturePicture() {
            const fixture = Qt.createComponent(Qt.resolvedUrl("../../fixtures/results/snap/detail.qml"))
            compare(fixture.status, Component.Ready, fixture.errorString())
            const area = createTemporaryObject(pictureArea, page)
            const detail = createTemporaryObject(fixture, area)
            const column = detail.children[0]
            waitForRendering(area)
            area.height = column.y + column.implicitHeight + 32
            const window = page.Window.window
            const height = window.height
            window.height = Math.max(height, area.height)
            try {
                compare(cardTexts(area, "Laps"),
                        ["Laps", "1", "Calentamiento", "0:00", "10:00", "paso", "2", "Bloque 1", "10:00", "20:00", "manual"])
                saveBothSchemes(area, testRides.snapshots + "/results-detail-fixture")
            } finally {
                window.height = height
            }
        }
    }
}
