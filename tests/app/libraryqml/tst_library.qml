import QtQuick
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Rectangle {
    id: page
    width: 1180
    height: 820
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

    Component {
        id: libraryView
        LibraryView { anchors.fill: parent }
    }
    Component {
        id: screenArea
        ScreenArea {}
    }
    GuardedTestCase {
        name: "Library"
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

        // The library shown and loaded, with its seeds.
        function shown(parent) {
            const view = createTemporaryObject(libraryView, parent || page)
            tryVerify(() => view.viewModel.library.loaded)
            tryVerify(() => find(view, "workouts").count >= 3)
            return view
        }

        function row(view, index) {
            const list = find(view, "workouts")
            list.positionViewAtIndex(index, ListView.Contain)
            return list.itemAtIndex(index)
        }

        function dirtyName(view) {
            const field = find(view, "workoutName")
            click(field)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            verify(view.viewModel.library.draft.isDirty)
        }

        // Clicks alternate between two spots of an item, so that two quick
        // clicks on one item stay two clicks and never make a double click.
        property bool leftSpot: false
        function click(item) {
            // Lay out what is pending, from the top down, so the item is where it is drawn.
            const chain = []
            for (let it = item; it; it = it.parent)
                chain.unshift(it)
            for (const it of chain)
                it.ensurePolished()
            leftSpot = !leftSpot
            mouseClick(item, item.width * (leftSpot ? 0.3 : 0.7), item.height / 2)
        }

        function same(actual, token) {
            return Qt.colorEqual(actual, Design.color(token, Design.scheme))
        }

        function cleanup() {
            Design.scheme = Design.Dark
        }

        function test_1_guardHoldsARowClick() {
            const view = shown()
            const screen = view.viewModel
            const first = row(view, 0).name
            const second = row(view, 1).name
            tryCompare(screen, "selectedName", first)

            click(find(view, "edit"))
            tryVerify(() => screen.library.draft !== null)
            const card = find(view, "unsavedCard")
            verify(!card.visible)
            dirtyName(view)

            // A row click waits behind the card; "Volver" drops it.
            click(row(view, 1))
            verify(card.visible)
            verify(screen.library.draft !== null)
            compare(screen.selectedName, first)
            click(find(view, "cardBack"))
            verify(!card.visible)
            verify(screen.library.draft.isDirty)

            // "Descartar" closes the draft and selects the row.
            click(row(view, 1))
            verify(card.visible)
            click(find(view, "cardDiscard"))
            compare(screen.library.draft, null)
            compare(screen.selectedName, second)

            // A failing "Guardar" closes the card and keeps the draft.
            click(find(view, "edit"))
            tryVerify(() => screen.library.draft !== null)
            find(view, "workoutText").text = "10' 60%\nesto no es un paso\n"
            click(row(view, 0))
            verify(card.visible)
            click(find(view, "cardSave"))
            tryVerify(() => !card.visible)
            verify(screen.library.draft !== null)
            verify(screen.library.draft.saveError.startsWith("Corrige el texto antes de guardar ("),
                   screen.library.draft.saveError)
            compare(find(view, "saveError").text, screen.library.draft.saveError)
            compare(screen.selectedName, second)

            // A good "Guardar" stores the draft, then selects the row.
            find(view, "workoutText").text = "10' 60%\n"
            click(row(view, 0))
            verify(card.visible)
            click(find(view, "cardSave"))
            tryVerify(() => screen.library.draft === null)
            verify(!card.visible)
            tryCompare(screen, "selectedName", first)
            click(row(view, 1))
            tryCompare(screen, "selectedName", second)
            compare(screen.revisionLabel, "Revisión 2")
        }

        function test_2_badLineTurnsTheBorderRedAfterTheDelay() {
            const view = shown()
            const screen = view.viewModel
            click(find(view, "newWorkout"))
            tryVerify(() => screen.library.draft !== null)
            compare(find(view, "editorTitle").text, "Nuevo entrenamiento")
            const border = find(view, "workoutTextBorder")
            const status = find(view, "textStatus")
            verify(same(border.border.color, "line-200"))
            const help = status.text
            verify(help.startsWith("Una línea por paso: 10' 55-65% warmup · 3x"), help)

            find(view, "workoutText").text = "10' 60%\nesto no es un paso\n"
            testClock.advance(149)
            verify(same(border.border.color, "line-200"), "still the last parse's look")
            compare(status.text, help)
            testClock.advance(1)
            tryVerify(() => same(border.border.color, "villarrica"))
            verify(status.text.length > 0 && status.text !== help)
            compare(status.text, screen.library.draft.textError)
            verify(same(status.color, "villarrica"))

            // "Pasos" is refused while the text has an error.
            click(find(view, "mode-Pasos"))
            compare(screen.library.draft.mode, 0)
            compare(find(view, "mode").currentIndex, 0)
            verify(screen.library.draft.saveError.startsWith("Corrige el texto antes de cambiar a Pasos ("),
                   screen.library.draft.saveError)

            // Mended, it switches and the header clears.
            find(view, "workoutText").text = "10' 60%\n"
            testClock.advance(150)
            tryVerify(() => same(border.border.color, "line-200"))
            // A click elsewhere first: two quick clicks on one tab would be a double click.
            click(find(view, "editorTitle"))
            click(find(view, "mode-Pasos"))
            compare(screen.library.draft.mode, 1)
            compare(find(view, "mode").currentIndex, 1)
            compare(screen.library.draft.saveError, "")
            verify(find(view, "addRepeat") !== null)
        }

        function test_3_stepsAddARepeatAndReadADuration() {
            const view = shown()
            const screen = view.viewModel
            click(find(view, "newWorkout"))
            tryVerify(() => screen.library.draft !== null)
            find(view, "workoutText").text = "5' 60%\n"
            testClock.advance(150)
            click(find(view, "mode-Pasos"))
            compare(screen.library.draft.mode, 1)
            compare(find(view, "repeat"), null)

            click(find(view, "addRepeat"))
            const group = find(view, "repeat")
            verify(group !== null)
            compare(find(group, "count").text, "3")
            click(find(view, "mode-Texto"))
            compare(screen.library.draft.mode, 0)
            verify(screen.library.draft.editableText.startsWith("5' 60%\n3x ("), screen.library.draft.editableText)
            click(find(view, "mode-Pasos"))
            compare(screen.library.draft.mode, 1)

            // "1:30" in the first step's length field stores 90 s.
            const duration = find(view, "duration")
            click(duration)
            verify(duration.activeFocus)
            duration.text = "1:30"
            keyClick(Qt.Key_Return)
            tryCompare(find(view, "seconds"), "text", "90")
            compare(duration.text, "1'30\"")
            click(find(view, "mode-Texto"))
            verify(screen.library.draft.editableText.startsWith("1:30 60%\n"),
                   screen.library.draft.editableText)
        }

        function test_4_snapshots() {
            const view = shown()
            const screen = view.viewModel
            click(row(view, 0))
            tryVerify(() => screen.hasSelection)
            for (const scheme of [Design.Dark, Design.Light]) {
                Design.scheme = scheme
                const suffix = scheme === Design.Dark ? "dark" : "light"
                waitForRendering(view)
                grabImage(page).save(snapshotDir + "/library-detail-" + suffix + ".png")
            }
            Design.scheme = Design.Dark
            click(find(view, "edit"))
            tryVerify(() => screen.library.draft !== null)
            for (const mode of ["Texto", "Pasos"]) {
                click(find(view, "mode-" + mode))
                for (const scheme of [Design.Dark, Design.Light]) {
                    Design.scheme = scheme
                    const suffix = scheme === Design.Dark ? "dark" : "light"
                    waitForRendering(view)
                    grabImage(page).save(snapshotDir + "/library-editor-" + mode.toLowerCase() + "-" + suffix + ".png")
                }
                Design.scheme = Design.Dark
            }
        }

        function test_5_scheduleSheetAndDeleteDialog() {
            const view = shown()
            const screen = view.viewModel
            const list = find(view, "workouts")
            const count = list.count
            click(row(view, 0))
            tryVerify(() => screen.hasSelection)
            const name = screen.selectedName

            // A guest sees the sign-in note and cannot schedule.
            click(find(view, "schedule"))
            const popup = view.schedulePopup
            tryVerify(() => popup.opened)
            const sheet = popup.contentItem.item
            verify(sheet !== null)
            verify(find(sheet, "scheduleSignIn").visible)
            compare(find(sheet, "scheduleConfirm").enabled, false)
            verify(!find(sheet, "scheduleQueued").visible)
            click(find(sheet, "scheduleCancel"))
            tryVerify(() => !popup.visible)
            compare(screen.scheduleSheet, null)

            // Confirming a deletion closes the dialog at once; the row goes.
            click(find(view, "delete"))
            const dialog = view.deletePopup
            tryVerify(() => dialog.opened)
            compare(dialog.title, "¿Eliminar «" + name + "»?")
            click(dialog.confirmButton)
            verify(!screen.isDeleting)
            tryVerify(() => !dialog.visible)
            tryCompare(list, "count", count - 1)
        }

        // Pictures of the screen in both schemes, and what is not whole in it.
        function faultsOf(area, view, picture) {
            saveBothSchemes(area, snapshotDir + "/" + picture)
            return layoutCheck.faults(view).join("\n")
        }

        // With long names, the detail of a workout and the editor holding a
        // refused save keep every control whole and reachable.
        function test_6_wholeAtEverySize_data() {
            return [
                { tag: "1024x680", window: Qt.size(1024, 680) },
                { tag: "1280x800", window: Qt.size(1280, 800) }
            ]
        }
        function test_6_wholeAtEverySize(data) {
            const area = createTemporaryObject(screenArea, page, { window: data.window })
            const view = shown(area)
            const screen = view.viewModel
            screen.newWorkout()
            tryVerify(() => screen.library.draft !== null)
            const draft = screen.library.draft
            draft.name = "Umbral progresivo con bloques largos de tempo y cadencia alta para la pretemporada"
            draft.folder = "Preparación de la temporada de invierno en el rodillo del garaje"
            draft.tagsText = "umbral, cadencia alta, pretemporada, rodillo"
            draft.description = "Tres bloques de tempo que suben de intensidad, con recuperaciones cortas y "
                + "una cadencia alta en el último tramo de cada bloque, para preparar la temporada con "
                + "constancia y sin sobrecargas innecesarias en las piernas. Antes de empezar, calienta "
                + "con calma y bebe; si el pulso no baja en las recuperaciones, acorta el último bloque "
                + "y termina con diez minutos suaves."
            draft.editText("10' 55-65% warmup\n3x (8' 88% @95rpm / 3' 55%)\n5' libre\n")
            testClock.advance(150)
            screen.saveDraft()
            tryVerify(() => screen.library.draft === null)
            tryVerify(() => screen.selectedName.startsWith("Umbral progresivo"))
            compare(faultsOf(area, view, "library-whole-detail-" + data.tag), "", "what is not whole")

            screen.edit()
            tryVerify(() => screen.library.draft !== null)
            screen.library.draft.editText("10' 60%\nesto no es un paso\n")
            screen.saveDraft()
            tryVerify(() => screen.library.draft.saveError.startsWith("Corrige el texto antes de guardar ("))
            compare(faultsOf(area, view, "library-whole-editor-" + data.tag), "", "what is not whole")

            screen.library.draft.editText("10' 55-65% warmup\n3x (8' 88% @95rpm / 3' 55%)\n5' libre\n")
            testClock.advance(150)
            screen.library.draft.chooseMode(1)
            tryCompare(screen.library.draft, "mode", 1)
            compare(faultsOf(area, view, "library-whole-steps-" + data.tag), "", "what is not whole")

            screen.cancelEditing()
            screen.discard()
            tryVerify(() => screen.library.draft === null)
        }

        // Both take the keyboard: Escape cancels each, and Return with
        // nothing to schedule does nothing.
        function test_7_escapeClosesTheScheduleSheetAndTheDeleteQuestion() {
            const view = shown()
            const screen = view.viewModel
            const list = find(view, "workouts")
            const count = list.count
            click(row(view, 0))
            tryVerify(() => screen.hasSelection)

            click(find(view, "schedule"))
            const popup = view.schedulePopup
            tryVerify(() => popup.opened)
            verify(popup.activeFocus, "the schedule sheet has the keyboard")
            const schedule = spyOn(find(popup.contentItem, "scheduleConfirm"), "clicked")
            keyClick(Qt.Key_Return)
            compare(schedule.count, 0, "a guest's Return schedules nothing")
            verify(popup.visible)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            compare(screen.scheduleSheet, null)

            click(find(view, "delete"))
            const dialog = view.deletePopup
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            verify(!screen.isDeleting)
            compare(list.count, count, "nothing deleted")
        }

        // The delete question opened over the first workout: the app's own
        // sheet, with the title, the text and both buttons, and the keyboard.
        function openDeleteSheet(view) {
            click(row(view, 0))
            tryVerify(() => view.viewModel.hasSelection)
            click(find(view, "delete"))
            const sheet = view.deletePopup
            tryVerify(() => sheet.opened)
            compare(find(sheet.contentItem, "deleteTitle").text, "¿Eliminar «" + view.viewModel.selectedName + "»?")
            compare(find(sheet.contentItem, "deleteMessage").text, "Las sesiones ya grabadas conservan su programa.")
            compare(find(sheet.contentItem, "cancelDelete").title, "Cancelar")
            compare(find(sheet.contentItem, "confirmDelete").title, "Eliminar")
            verify(sheet.activeFocus, "the delete sheet has the keyboard")
            return sheet
        }

        // Only "Eliminar", clicked or pressed by Return while it has the
        // focus, deletes; "Cancelar", Escape and a Return that no button
        // takes close the question and keep the workout. Return is safe by
        // default: a deletion is never what a stray Return does.
        function test_9_deleteSheetButtonsAndKeys_data() {
            return [
                { tag: "Eliminar", deletes: true, act: (s) => click(find(s.contentItem, "confirmDelete")) },
                { tag: "Return on Eliminar", deletes: true, focus: "confirmDelete", key: Qt.Key_Return },
                { tag: "Enter on Eliminar", deletes: true, focus: "confirmDelete", key: Qt.Key_Enter },
                { tag: "Cancelar", deletes: false, act: (s) => click(find(s.contentItem, "cancelDelete")) },
                { tag: "Return on Cancelar", deletes: false, focus: "cancelDelete", key: Qt.Key_Return },
                { tag: "Escape", deletes: false, key: Qt.Key_Escape },
                { tag: "Return", deletes: false, key: Qt.Key_Return },
                { tag: "Enter", deletes: false, key: Qt.Key_Enter }
            ]
        }
        function test_9_deleteSheetButtonsAndKeys(data) {
            const view = shown()
            const screen = view.viewModel
            const list = find(view, "workouts")
            const count = list.count
            const sheet = openDeleteSheet(view)
            const name = screen.selectedName
            const confirm = spyOn(find(sheet.contentItem, "confirmDelete"), "clicked")
            if (data.focus) {
                const button = find(sheet.contentItem, data.focus)
                for (let i = 0; i < 3 && !button.activeFocus; ++i)
                    keyClick(Qt.Key_Tab)
                verify(button.activeFocus, data.focus + " takes the focus by Tab")
            }
            if (data.act)
                data.act(sheet)
            else
                keyClick(data.key)
            tryVerify(() => !sheet.visible)
            verify(!screen.isDeleting)
            compare(confirm.count, data.deletes ? 1 : 0, "Eliminar pressed")
            if (data.deletes) {
                tryCompare(list, "count", count - 1)
                verify(!Array.from({ length: list.count }, (_, i) => row(view, i).name).includes(name), "the row goes")
            } else {
                compare(list.count, count, "nothing deleted")
            }
        }

        // The question opens with no button focused, whatever had the
        // focus the last time: a Return then still keeps the workout.
        function test_9_deleteSheetReopensWithNoButtonFocused() {
            const view = shown()
            const list = find(view, "workouts")
            const count = list.count
            let sheet = openDeleteSheet(view)
            const button = find(sheet.contentItem, "confirmDelete")
            for (let i = 0; i < 3 && !button.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(button.activeFocus, "Eliminar takes the focus by Tab")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            sheet = openDeleteSheet(view)
            verify(!button.activeFocus, "Eliminar keeps no focus from the last time")
            keyClick(Qt.Key_Return)
            tryVerify(() => !sheet.visible)
            compare(list.count, count, "nothing deleted")
        }

        // The question stands out from the screen in both schemes: the
        // page under it is dimmed and the sheet has its frame.
        function test_9_deleteSheetOverTheDimmedPage_data() {
            return [{ tag: "dark", scheme: Design.Dark }, { tag: "light", scheme: Design.Light }]
        }
        function test_9_deleteSheetOverTheDimmedPage(data) {
            const view = shown()
            Design.scheme = data.scheme
            waitForRendering(page)
            const before = grabImage(page)
            const sheet = openDeleteSheet(view)
            compare(sheetLookFaults(page, before, sheet), [])
            grabImage(page).save(snapshotDir + "/library-delete-" + data.tag + ".png")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
        }

        // In the smallest window, the detail's chips keep their whole texts
        // beside the revision while they fit there; a chip too wide for that
        // starts the next line, which has the whole row, and only a chip
        // wider than the whole row is cut to it.
        function test_8_detailChipsTakeTheWholeRowBelowTheRevision_data() {
            return [
                { tag: "whole below", folder: "Bloque de construcción de la temporada de ruta", cut: false },
                { tag: "cut to the row", folder: "Bloque de construcción de la temporada de carretera con "
                      + "cambios de ritmo y cadencia alta en llano", cut: true }
            ]
        }
        function test_8_detailChipsTakeTheWholeRowBelowTheRevision(data) {
            const area = createTemporaryObject(screenArea, page, { window: Qt.size(1024, 680) })
            const view = shown(area)
            const screen = view.viewModel
            screen.newWorkout()
            tryVerify(() => screen.library.draft !== null)
            screen.library.draft.name = "Chips de " + data.tag
            screen.library.draft.folder = data.folder
            screen.library.draft.tagsText = "umbral"
            screen.library.draft.editText("10' 60%\n")
            testClock.advance(150)
            screen.saveDraft()
            tryVerify(() => screen.library.draft === null && screen.selectedName === "Chips de " + data.tag)
            const rows = find(view, "detailChips")
            waitForRendering(view)
            const chips = findAll(rows, item => item !== rows && item.hasOwnProperty("tone"))
            const revision = Array.from(rows.children).find(c => c.text === screen.revisionLabel)
            compare(chips.map(c => c.text), [chips[0].text, data.folder, "umbral"])
            const place = (item) => item.mapToItem(rows, 0, 0, item.width, item.height)
            const folder = chips[1]
            verify(folder.implicitWidth > revision.x - 6, "too wide to go beside the revision")
            verify(place(folder).y >= revision.y + revision.height, "the folder starts a line below the revision")
            if (data.cut) {
                compare(folder.width, rows.width, "the whole row")
            } else {
                verify(folder.implicitWidth <= rows.width)
                compare(folder.width, folder.implicitWidth, "the whole text")
            }
            for (const chip of chips.map(place)) {
                verify(chip.x >= 0 && chip.x + chip.width <= rows.width + 0.5, "in the row")
                if (chip.y < revision.y + revision.height)
                    verify(chip.x + chip.width <= revision.x - 6 + 0.5, "beside the revision")
            }
        }
    }
}
