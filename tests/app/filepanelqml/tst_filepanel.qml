import QtQuick
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

// The window's own file panel as the athlete works it, with the mouse and
// with the keyboard alone, answering the library's real export and import:
// what it writes is looked for on disk.
Rectangle {
    id: page
    width: 1280
    height: 800
    color: Design.color("bg-000", Design.scheme)
    // As the main window does.
    palette: Design.scheme === Design.Dark ? darkControls : lightControls

    SchemePalette {
        id: darkControls
        scheme: Design.Dark
    }
    SchemePalette {
        id: lightControls
        scheme: Design.Light
    }

    FilePanel {
        id: filePanel
        mainWindow: Window.window
    }

    GuardedTestCase {
        name: "FilePanel"
        when: windowShown

        readonly property string lostOne: "Exportado: 1 paso salió como bloque libre, sin su objetivo: ZWO solo "
                                          + "guarda potencia en % del FTP."

        function find(item, name) {
            const found = findAll(item, it => it.objectName === name)
            return found.length > 0 ? found[0] : null
        }
        function part(name) { return find(filePanel.sheet.contentItem, name) }
        function question() { return filePanel.sheet.questionSheet }

        // The panel of the request just made, open.
        function shown() {
            tryVerify(() => filePanel.sheet !== null && filePanel.sheet.opened)
            return filePanel.sheet
        }
        // The names the list shows, in its order, once it shows `expected`.
        function listed(expected) {
            const list = part("filePanelList").contentItem
            const names = () => {
                const out = []
                for (let i = 0; i < list.count; ++i)
                    out.push(list.itemAtIndex(i) ? list.itemAtIndex(i).fileName : "?")
                return out
            }
            tryVerify(() => JSON.stringify(names()) === JSON.stringify(expected), 0,
                      "listed " + JSON.stringify(names()))
            return names()
        }
        function row(name) {
            const list = part("filePanelList").contentItem
            for (let i = 0; i < list.count; ++i) {
                if (list.itemAtIndex(i) && list.itemAtIndex(i).fileName === name)
                    return list.itemAtIndex(i)
            }
            return null
        }
        // Clicks alternate between two spots, so that two clicks on one item
        // stay two clicks.
        property bool leftSpot: false
        function click(item) {
            verify(item !== null)
            leftSpot = !leftSpot
            mouseClick(item, item.width * (leftSpot ? 0.3 : 0.7), item.height / 2)
        }
        function type(text) {
            for (const c of text)
                keyClick(c)
        }
        // What a file holds: the export's ZWO text, or what the test wrote.
        function isZwo(path) { return desk.read(path).startsWith("<workout_file>") }

        function init() {
            desk.clear()
        }
        function cleanup() {
            if (filePanel.sheet && filePanel.sheet.visible)
                filePanel.sheet.panelState.cancel()
            tryVerify(() => desk.finished)
            Design.scheme = Design.Dark
            page.width = 1280
            page.height = 800
        }

        // A name typed, two folders visited and the panel's button: the file
        // is written under that name, with the format's extension, in the
        // folder shown. A folder's name never takes the field's place.
        function test_1_savesUnderTheTypedNameAfterChangingFolder() {
            verify(desk.makeFolder(desk.documents + "/salidas"))
            verify(desk.write(desk.documents + "/otra.zwo", "otra"))
            desk.exportZwo("Tempo", "10' 50%\n3x (1' 300w / 1' 50%)")
            const sheet = shown()
            compare(part("filePanelTitle").text, "Exportar entrenamiento")
            compare(sheet.panelState.folderPath, desk.documents)
            compare(part("filePanelPath").text, desk.documents)
            const name = part("filePanelName")
            compare(name.text, "Tempo.zwo")
            verify(name.activeFocus)
            compare(name.selectedText, "Tempo.zwo")
            type("prueba5")
            compare(name.text, "prueba5")
            listed(["salidas", "otra.zwo"])

            click(row("salidas"))
            compare(name.text, "prueba5")
            mouseDoubleClickSequence(row("salidas"))
            tryCompare(part("filePanelPath"), "text", desk.documents + "/salidas")
            listed([])
            tryVerify(() => part("filePanelEmpty").visible, 0, "an empty folder says so")
            compare(part("filePanelEmpty").text, "En esta carpeta no hay carpetas ni archivos de este tipo.")
            compare(name.text, "prueba5")
            name.forceActiveFocus()
            click(part("filePanelUp"))
            tryCompare(part("filePanelPath"), "text", desk.documents)
            verify(name.activeFocus, "a click on the way up leaves the keyboard in the name")
            listed(["salidas", "otra.zwo"])
            verify(!part("filePanelEmpty").visible)
            compare(name.text, "prueba5")

            click(part("filePanelAccept"))
            tryVerify(() => desk.finished)
            verify(!sheet.visible)
            verify(isZwo(desk.documents + "/prueba5.zwo"))
            compare(desk.entries(desk.documents), ["otra.zwo", "prueba5.zwo", "salidas"])
            compare(desk.read(desk.documents + "/otra.zwo"), "otra")
            // What the file left out is told as a notice.
            compare(desk.outcome, lostOne)
            compare(desk.tone, "neutral")
        }

        // A file clicked gives its name; saving over it asks first. Escape,
        // "Cancelar" and a Return no button takes keep the old file and the
        // panel; "Reemplazar" (clicked, or reached by Tab) writes.
        function test_2_asksBeforeReplacing() {
            verify(desk.write(desk.documents + "/vieja.zwo", "antes"))
            desk.exportZwo("Nueva", "10' 50%")
            const sheet = shown()
            const name = part("filePanelName")
            listed(["vieja.zwo"])
            click(row("vieja.zwo"))
            compare(name.text, "vieja.zwo")
            click(name)
            keyClick(Qt.Key_Return)
            tryVerify(() => question().opened)
            compare(find(question().contentItem, "filePanelQuestionText").text, "¿Reemplazar «vieja.zwo»?")

            keyClick(Qt.Key_Escape)
            tryVerify(() => !question().visible)
            verify(sheet.visible)
            verify(!desk.finished)
            compare(desk.read(desk.documents + "/vieja.zwo"), "antes")
            verify(name.activeFocus)

            click(part("filePanelAccept"))
            tryVerify(() => question().opened)
            click(find(question().contentItem, "filePanelKeep"))
            tryVerify(() => !question().visible)
            verify(sheet.visible)
            verify(!desk.finished)
            compare(desk.read(desk.documents + "/vieja.zwo"), "antes")

            // The same name in capitals is another file: it saves without a question.
            name.selectAll()
            type("VIEJA")
            keyClick(Qt.Key_Return)
            verify(!question().visible, "VIEJA.zwo is another file")
            tryVerify(() => desk.finished)
            verify(isZwo(desk.documents + "/VIEJA.zwo"))

            desk.exportZwo("Nueva", "10' 50%")
            shown()
            listed(["VIEJA.zwo", "vieja.zwo"])
            click(row("vieja.zwo"))
            click(part("filePanelAccept"))
            tryVerify(() => question().opened)
            // A Return no button takes keeps the file, as a held one would.
            keyClick(Qt.Key_Return)
            tryVerify(() => !question().visible)
            verify(!desk.finished)
            compare(desk.read(desk.documents + "/vieja.zwo"), "antes")
            click(part("filePanelAccept"))
            tryVerify(() => question().opened)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(find(question().contentItem, "filePanelReplace").activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => desk.finished)
            verify(!sheet.visible)
            verify(isZwo(desk.documents + "/vieja.zwo"))
            compare(desk.outcome, "")
        }

        // Opening: folders first, then the files of the filter's kind in any
        // letter case; the filter in words, never its globs; the arrows and
        // Return choose, and the library reads the file.
        function test_3_opensWithTheFilterInWordsAndAnyCase() {
            verify(desk.copyFixture("workouts/umbral.ZWO", desk.documents + "/TEMPO.ZWO"))
            verify(desk.copyFixture("workouts/rampa.erg", desk.documents + "/Ride.Fit"))
            verify(desk.copyFixture("workouts/notes.txt", desk.documents + "/notas.txt"))
            verify(desk.makeFolder(desk.documents + "/zeta"))
            verify(desk.makeFolder(desk.documents + "/Alfa"))
            desk.importWorkout()
            const sheet = shown()
            compare(part("filePanelTitle").text, "Importar entrenamiento")
            listed(["Alfa", "zeta", "Ride.Fit", "TEMPO.ZWO"])
            compare(part("filePanelFilter").text, "Archivos .zwo, .mrc, .erg, .fit o .json")
            compare(findAll(sheet.contentItem, it => it.visible && typeof it.text === "string"
                                                   && it.text.indexOf("*") >= 0).length, 0, "no globs shown")
            verify(!part("filePanelName").visible)
            compare(part("filePanelAccept").text, "Importar")
            compare(part("filePanelAccept").enabled, false)

            const frame = part("filePanelList")
            verify(frame.activeFocus)
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Down)
            compare(sheet.panelState.selected, "TEMPO.ZWO")
            keyClick(Qt.Key_Return)
            tryVerify(() => desk.finished)
            compare(desk.outcome, "Umbral 2x20")
            verify(!sheet.visible)
        }

        // The keyboard alone: Tab goes round the way up, the path, the list,
        // the name and the buttons with the focus ring; the arrows and Return
        // open a folder, Backspace goes up, Return in the name saves.
        function test_4_keyboardAlone() {
            verify(desk.makeFolder(desk.documents + "/salidas"))
            desk.exportZwo("Tempo", "10' 50%")
            const sheet = shown()
            const name = part("filePanelName")
            const frame = part("filePanelList")
            listed(["salidas"])
            const ringOf = item => findAll(item, it => it.objectName === "focusRing")[0]
            const order = [part("filePanelCancel"), part("filePanelAccept"), part("filePanelUp"),
                           part("filePanelPath"), frame, name]
            for (const item of order) {
                keyClick(Qt.Key_Tab)
                verify(item.activeFocus, item.objectName + " has the keyboard")
                verify(ringOf(item).visible, item.objectName + " shows the ring")
            }
            keyClick(Qt.Key_Backtab)
            verify(frame.activeFocus)

            keyClick(Qt.Key_Down)
            compare(name.text, "Tempo.zwo", "a folder's name is never the file's")
            keyClick(Qt.Key_Return)
            tryCompare(part("filePanelPath"), "text", desk.documents + "/salidas")
            keyClick(Qt.Key_Backspace)
            tryCompare(part("filePanelPath"), "text", desk.documents)

            // A folder typed in the path: one that is there opens, one that is
            // not is said so.
            keyClick(Qt.Key_Backtab)
            verify(part("filePanelPath").activeFocus)
            part("filePanelPath").selectAll()
            type("nada")
            keyClick(Qt.Key_Return)
            compare(part("filePanelProblem").text, "No existe la carpeta «nada».")
            part("filePanelPath").selectAll()
            type("salidas")
            keyClick(Qt.Key_Return)
            tryCompare(part("filePanelPath"), "text", desk.documents + "/salidas")
            verify(!part("filePanelProblem").visible)

            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(name.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => desk.finished)
            verify(isZwo(desk.documents + "/salidas/Tempo.zwo"))
        }

        // A place that cannot be written ends with the export's failure
        // text, in the alert tone; Escape cancels and writes nothing.
        function test_5_aFailedWriteIsToldAndEscapeCancels() {
            desk.exportZwo("Tempo", "10' 50%")
            let sheet = shown()
            type("no-existe/x")
            keyClick(Qt.Key_Return)
            tryVerify(() => desk.finished)
            verify(desk.outcome.startsWith("No se pudo exportar: "), desk.outcome)
            compare(desk.tone, "bad")
            compare(desk.entries(desk.documents), [])

            desk.exportZwo("Tempo", "10' 50%")
            sheet = shown()
            keyClick(Qt.Key_Escape)
            tryVerify(() => desk.finished)
            verify(!sheet.visible)
            compare(desk.outcome, "")
            compare(desk.entries(desk.documents), [])
        }

        // Typed names: a folder's, bare or with its slash, opens it and
        // writes nothing; dots that end a name add no second extension.
        function test_7_typedFolderOpensAndEndingDotsGoAway() {
            verify(desk.makeFolder(desk.documents + "/otra"))
            desk.exportZwo("Tempo", "10' 50%")
            const sheet = shown()
            const name = part("filePanelName")
            listed(["otra"])
            for (const typed of ["otra", "otra/"]) {
                name.selectAll()
                type(typed)
                verify(part("filePanelAccept").enabled, typed)
                keyClick(Qt.Key_Return)
                tryCompare(part("filePanelPath"), "text", desk.documents + "/otra")
                verify(sheet.visible && !desk.finished, typed + " chooses no file")
                compare(name.text, "")
                verify(!part("filePanelAccept").enabled)
                compare(desk.entries(desk.documents), ["otra"])
                compare(desk.entries(desk.documents + "/otra"), [])
                click(part("filePanelUp"))
                tryCompare(part("filePanelPath"), "text", desk.documents)
            }

            verify(name.activeFocus)
            type("prueba.zwo.")
            keyClick(Qt.Key_Return)
            tryVerify(() => desk.finished)
            verify(!sheet.visible)
            compare(desk.entries(desk.documents), ["otra", "prueba.zwo"])
            verify(isZwo(desk.documents + "/prueba.zwo"))
        }

        // The panel and its question fit whole in the smallest window and
        // the usual one, in both schemes.
        function test_6_wholeAtEverySize_data() {
            return [
                { tag: "1024x680", window: Qt.size(1024, 680) },
                { tag: "1280x800", window: Qt.size(1280, 800) }
            ]
        }
        function test_6_wholeAtEverySize(data) {
            page.width = data.window.width
            page.height = data.window.height
            verify(desk.makeFolder(desk.documents + "/Entrenamientos de invierno en el rodillo del garaje"))
            for (const file of ["Umbral progresivo con bloques largos de tempo y cadencia alta.zwo", "vieja.zwo",
                                "Tempo 3x15.zwo"])
                verify(desk.write(desk.documents + "/" + file, "x"))
            desk.exportZwo("Tempo 3x15", "10' 50%")
            const sheet = shown()
            const window = sheet.parent
            tryCompare(window, "width", data.window.width)
            tryCompare(window, "height", data.window.height)
            listed(["Entrenamientos de invierno en el rodillo del garaje",
                    "Tempo 3x15.zwo", "Umbral progresivo con bloques largos de tempo y cadencia alta.zwo",
                    "vieja.zwo"])
            verify(sheet.x >= 0 && sheet.y >= 0 && sheet.x + sheet.width <= window.width
                   && sheet.y + sheet.height <= window.height, "inside the window")
            saveBothSchemes(window, snapshotDir + "/filepanel-save-" + data.tag)
            compare(layoutCheck.faults(sheet.contentItem).join("\n"), "", "what is not whole")

            click(part("filePanelAccept"))
            tryVerify(() => question().opened)
            saveBothSchemes(window, snapshotDir + "/filepanel-replace-" + data.tag)
            compare(layoutCheck.faults(question().contentItem).join("\n"), "", "what is not whole")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !question().visible)
            verify(sheet.visible && !desk.finished)
            keyClick(Qt.Key_Escape)
            tryVerify(() => desk.finished)

            desk.importWorkout()
            shown()
            saveBothSchemes(window, snapshotDir + "/filepanel-open-" + data.tag)
            compare(layoutCheck.faults(sheet.contentItem).join("\n"), "", "what is not whole")
        }
    }
}
