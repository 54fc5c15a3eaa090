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

    function row(overrides) {
        var base = {
            id: "A", title: "Subir actividad", chip: { text: "Error", tone: Design.Bad }, attempts: "2 intentos",
            timing: "Requiere una acción", error: "413 demasiado grande", buttonLine: true, retryShown: true,
            retryEnabled: true, fitShown: true, progress: false
        }
        for (var key in overrides)
            base[key] = overrides[key]
        return base
    }

    Component {
        id: outboxRow
        ColumnLayout {
            width: 700
            property alias card: inner
            property var calls: []
            OutboxRow {
                id: inner
                row: page.row({})
                onRetry: parent.calls.push("retry")
                onExportFit: parent.calls.push("exportFit")
                onReveal: parent.calls.push("reveal")
            }
        }
    }
    Component { id: syncView; SyncView { width: 900; height: 700 } }
    // The sync page over the values of a signed-in account that is syncing.
    Component {
        id: syncingPage
        SyncPage {
            width: 900
            height: 700
            screen: ({
                onlineChip: { text: "En línea", tone: Design.Good }, signedIn: true, syncing: true, syncShown: true,
                syncEnabled: false, spinnerShown: true, guestShown: false, lockShown: false, lockBanner: "",
                hasMessage: false, messageText: "", messageTone: Design.Neutral, resumeShown: false, resumeBlocked: false,
                emptyQueueText: "No hay envíos pendientes.", emptyQueueShown: true, doneShown: false,
                activeRows: [], doneRows: [], pullCells: [], pullColumns: function (width) { return 1 }
            })
        }
    }
    Component { id: diagnosticsView; DiagnosticsView { width: 640; height: 640 } }

    GuardedTestCase {
        name: "Sync"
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

        // The item showing `text`.
        function findText(item, text) {
            if (item.text === text)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findText(item.children[i], text)
                if (found)
                    return found
            }
            return null
        }

        function test_outboxRowButtons() {
            const holder = createTemporaryObject(outboxRow, page)
            const card = holder.card
            tryCompare(find(card, "retry"), "visible", true)
            compare(find(card, "error").text, "413 demasiado grande")
            mouseClick(find(card, "retry"))
            mouseClick(find(card, "exportFit"))
            mouseClick(find(card, "reveal"))
            compare(holder.calls, ["retry", "exportFit", "reveal"])

            card.row = page.row({ retryEnabled: false, progress: true, error: undefined })
            tryCompare(find(card, "retry"), "enabled", false)
            verify(find(card, "progress").visible)
            verify(!find(card, "error").visible)
            mouseClick(find(card, "retry"))
            compare(holder.calls.length, 3)

            card.row = page.row({ buttonLine: false, retryShown: false, fitShown: false, progress: false })
            tryCompare(find(card, "buttons"), "visible", false)
        }

        // The spinners beside "Sincronizar ahora" and in an outbox row draw
        // edge to edge in their 16 points, in both schemes.
        function test_spinnersDrawnWhole_data() {
            const rows = []
            for (const scheme of [Design.Dark, Design.Light]) {
                const name = scheme === Design.Dark ? "dark" : "light"
                rows.push({ tag: "sync page, " + name, scheme: scheme, onPage: true })
                rows.push({ tag: "outbox row, " + name, scheme: scheme, onPage: false })
            }
            return rows
        }
        function test_spinnersDrawnWhole(data) {
            Design.scheme = data.scheme
            try {
                let spinner
                if (data.onPage) {
                    spinner = find(createTemporaryObject(syncingPage, page), "syncSpinner")
                } else {
                    const card = createTemporaryObject(outboxRow, page).card
                    card.row = page.row({ progress: true })
                    spinner = find(card, "progress")
                }
                tryVerify(() => spinner.visible && spinner.running)
                compare(Qt.size(spinner.width, spinner.height), Qt.size(16, 16))
                verifyDrawnWhole(page, spinner)
            } finally {
                Design.scheme = Design.Dark
            }
        }

        function test_syncViewWithoutAPartition() {
            const view = createTemporaryObject(syncView, page)
            tryCompare(find(view, "emptyQueue"), "visible", true)
            const card = find(view, "guestCard")
            verify(card.visible)
            // Under the card's title, inside the card, whole.
            const title = findText(card, "Sin cuenta: nada se sincroniza")
            const note = findText(card, "Tus entrenamientos se guardan en este equipo. "
                                  + "Inicia sesión para subirlos a TALDO y descargar tu plan.")
            verify(note.visible)
            tryVerify(() => note.height > 0 && note.mapToItem(title, 0, 0).y >= title.height
                      && note.mapToItem(card, 0, note.height).y <= card.height)
            compare(note.height, note.implicitHeight)
            verify(!find(view, "syncNow").visible)
            verify(!find(view, "doneSection").visible)
            compare(view.screen.emptyQueueText, "La cola de envíos no está disponible.")
        }

        function test_exportWaitsForTheRide() {
            const view = createTemporaryObject(diagnosticsView, page)
            const button = find(view, "exportLog")
            tryCompare(button, "enabled", true)
            verify(!find(view, "close").visible)
            verify(find(view, "noSession").visible)
            view.screen.recording = true
            tryCompare(button, "enabled", false)
            compare(find(view, "logNote").text, "Disponible al terminar la sesión")
            view.screen.recording = null
            tryCompare(button, "enabled", true)
        }
    }
}
