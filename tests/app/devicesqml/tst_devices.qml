import QtQuick
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Item {
    id: page
    width: 1100
    height: 1400

    Component {
        id: devicesView
        DevicesView { anchors.fill: parent }
    }
    // The screen beside the sidebar of the smallest window.
    Component {
        id: smallDevicesView
        DevicesView { width: 791; height: 640 }
    }

    Component {
        id: gearComponent
        FixedGearField {
            property int saves: 0
            property var last
            onSave: g => { saves += 1; last = g }
        }
    }

    Component {
        id: tempComponent
        RoomTempField { committer: testCommitter }
    }

    GuardedTestCase {
        name: "Devices"
        when: windowShown

        function find(item, name) {
            if (!item)
                return null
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
        // The sheet a loader of the screen holds.
        function sheetIn(view, loaderName, sheetName) {
            const loader = find(view, loaderName)
            if (!loader || !loader.item)
                return null
            for (let i = 0; i < loader.item.resources.length; ++i)
                if (loader.item.resources[i].objectName === sheetName)
                    return loader.item.resources[i]
            return null
        }

        // Moves virtual time until `ready` holds.
        function settle(ready) {
            for (let i = 0; i < 200 && !ready(); ++i)
                testClock.advance(100)
            verify(ready())
        }

        function snap(item, name) {
            if (snapDir === "")
                return
            const image = grabImage(item)
            image.save(snapDir + "/" + name + "-" + (Design.scheme === Design.Dark ? "dark" : "light") + ".png")
        }
        function snapBoth(item, name) {
            for (const scheme of [Design.Dark, Design.Light]) {
                Design.scheme = scheme
                testClock.advance(0)
                snap(item, name)
            }
        }

        function shown() {
            const view = createTemporaryObject(devicesView, page)
            settle(() => view.viewState.rows.length >= 7 && find(view, "row-power_2") !== null
                   && view.viewState.row("trainer").statusWord === "Conectado"
                   && view.viewState.rows.every(r => r.statusWord !== "Conectando…"))
            return view
        }

        // What of a sensor card lies below its buttons: nothing when the
        // card holds them whole, 16 inside its border.
        function sensorCards(view) {
            return findAll(find(view, "sensors"), i => String(i.objectName).startsWith("row-"))
        }
        function spillingCards(view) {
            const out = []
            for (const card of sensorCards(view)) {
                const scan = find(card, "scan")
                const bottom = scan.mapToItem(card, 0, scan.height).y + 16
                if (bottom > card.height + 1)
                    out.push(card.objectName + ": " + card.height + " high, its buttons end at " + bottom)
            }
            return out
        }

        // The rows arrive from the devices' thread while frames are drawn,
        // in an order that depends on the machine: with a frame after every
        // step or every few, or none until the end, each card grows with
        // the chips that flow into it after it was first laid out. A few
        // rounds: the order of the frames and the rows is not the test's.
        function test_0_cardsHoldTheirButtonsWhateverTheFrames_data() {
            const out = []
            for (let round = 0; round < 3; ++round)
                for (const every of [0, 1, 2, 3, 5])
                    for (const steps of [1, 2, 3, 5, 8])
                        out.push({tag: `frame every ${every} of ${steps} steps #${round}`, every: every, steps: steps})
            return out
        }
        function test_0_cardsHoldTheirButtonsWhateverTheFrames(data) {
            const view = createTemporaryObject(smallDevicesView, page)
            for (let i = 0; i < data.steps; ++i) {
                testClock.advance(100)
                if (data.every && i % data.every === 0)
                    waitForRendering(view, 100)
            }
            // The cards come in however few steps ran: a walk of no card checks nothing.
            tryVerify(() => sensorCards(view).length > 0, 5000, "no sensor card arrived")
            grabImage(view)
            compare(spillingCards(view).join("\n"), "")
        }

        function test_1_addAnotherUnderTheLastHeartRateRowOnly() {
            const view = shown()
            const hr1 = find(view, "addAnother-heart_rate")
            const hr2 = find(view, "addAnother-heart_rate_2")
            verify(hr2 && hr2.visible)
            verify(!hr1 || !hr1.visible)
            compare(hr2.Accessible.name, "Agregar otro: Frecuencia cardíaca 3")
            verify(find(view, "simulatedChip").visible)
            for (const scheme of [Design.Dark, Design.Light]) {
                Design.scheme = scheme
                testClock.advance(1000)
                snap(view, "devices")
            }
        }

        function test_2_bluetoothBanner() {
            const view = shown()
            const banner = find(view, "bluetoothBanner")
            verify(!banner.visible)
            testRadio.setPoweredOn(false)
            settle(() => banner.visible)
            compare(view.viewState.bluetoothText, "Bluetooth está apagado.")
            verify(!view.viewState.bluetoothButton, "no settings program on the PATH")
            testRadio.setPoweredOn(true)
            settle(() => !banner.visible)
        }

        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        // On the screen the rows change all the time (values, signal,
        // battery): the field being typed in stays, with its text and focus,
        // and its loss of focus stores the value.
        function test_3_roomTemperatureKeepsTypingAcrossRowChanges() {
            const view = shown()
            const field = find(view, "roomTemp")
            verify(field)
            field.forceActiveFocus()
            field.selectAll()
            type("22")
            view.viewState.rowsChanged()
            testClock.advance(2000)
            verify(field.activeFocus)
            compare(field.text, "22")
            compare(view.viewState.devices.roomTempC, undefined)
            page.forceActiveFocus()
            settle(() => view.viewState.devices.roomTempC === 22)
            compare(find(view, "roomTemp"), field)
            compare(field.text, "22,0")
        }

        function test_8_roomTemperatureFieldCommits() {
            testCommitter.clear()
            const field = createTemporaryObject(tempComponent, page, {value: 21.5})
            const input = find(field, "roomTemp")
            const message = find(field, "roomTempMessage")
            compare(input.text, "21,5")

            // Return, then the loss of focus: one commit; the accepted text
            // comes back rounded.
            input.forceActiveFocus()
            input.selectAll()
            type("19,25")
            keyClick(Qt.Key_Return)
            tryCompare(input, "text", "19,3")
            page.forceActiveFocus()
            compare(testCommitter.commits, ["19,25"])

            // The loss of focus alone commits; a refusal keeps the text and
            // shows the message. Focus without typing commits nothing.
            input.forceActiveFocus()
            input.selectAll()
            type("61")
            page.forceActiveFocus()
            tryVerify(() => message.visible)
            compare(input.text, "61")
            input.forceActiveFocus()
            page.forceActiveFocus()
            compare(testCommitter.commits, ["19,25", "61"])

            // A value arriving while the field has the focus leaves the typing
            // alone; once the focus is gone, the next value shows.
            input.forceActiveFocus()
            input.selectAll()
            type("20")
            field.value = 25
            compare(input.text, "20")
            keyClick(Qt.Key_Return)
            page.forceActiveFocus()
            compare(testCommitter.commits, ["19,25", "61", "20"])
            tryVerify(() => !message.visible)
            compare(input.text, "20,0")
            field.value = 23
            compare(input.text, "23,0")

            // An emptied field commits a clear and stays empty.
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_Return)
            compare(testCommitter.commits, ["19,25", "61", "20", ""])
            compare(input.text, "")
        }

        function test_4_scanSheetPicksAndCancels() {
            const view = shown()
            view.viewState.scanTarget = "heart_rate_3"
            const sheet = sheetIn(view, "scanSheetLoader", "scanSheet")
            verify(sheet)
            tryVerify(() => sheet.opened)
            settle(() => sheet.sheetState.results.length >= 2)
            compare(find(sheet.contentItem, "scanHeading").text, "Buscar · Frecuencia cardíaca 3")
            snapBoth(sheet.contentItem.parent, "scan-sheet")
            const cancel = find(sheet.contentItem, "cancel")
            compare(cancel.title, "Cancelar")
            mouseClick(cancel)
            tryVerify(() => view.viewState.scanTarget === "")

            view.viewState.scanTarget = "power_2"
            tryVerify(() => sheetIn(view, "scanSheetLoader", "scanSheet") !== null)
            const again = sheetIn(view, "scanSheetLoader", "scanSheet")
            tryVerify(() => again.opened)
            settle(() => again.sheetState.results.length >= 1)
            const pick = find(again.contentItem, "pick")
            compare(pick.title, "Elegir")
            mouseClick(pick)
            tryVerify(() => view.viewState.scanTarget === "")
            settle(() => view.viewState.devices.states["power_2"] !== undefined)
        }

        // The simulated trainer offers no spin-down: the sheet opens with its
        // start button disabled, and closes and opens again cleanly.
        function test_5_spinDownSheetOpensAndCloses() {
            const view = shown()
            view.viewState.showSpinDown = true
            const sheet = sheetIn(view, "spinDownLoader", "spinDownSheet")
            tryVerify(() => sheet.opened)
            verify(!find(sheet.contentItem, "startSpinDown").enabled)
            verify(!find(sheet.contentItem, "answerBanner").visible)
            snapBoth(sheet.contentItem.parent, "spin-down-sheet")
            mouseClick(find(sheet.contentItem, "closeSpinDown"))
            tryVerify(() => !view.viewState.showSpinDown)
            view.viewState.showSpinDown = true
            tryVerify(() => sheetIn(view, "spinDownLoader", "spinDownSheet") !== null)
            const reopened = sheetIn(view, "spinDownLoader", "spinDownSheet")
            tryVerify(() => reopened.opened)
            verify(!view.viewState.devices.spinDownSent)
            mouseClick(find(reopened.contentItem, "closeSpinDown"))
            tryVerify(() => !view.viewState.showSpinDown)
        }

        function test_6_diagnosticsOpen() {
            const view = shown()
            const toggle = find(view, "toggleDiagnostics")
            toggle.clicked()
            testClock.advance(1000)
            const text = find(view, "diagnosticsText")
            verify(text.visible)
            verify(text.text.length > 0)
            const flick = find(view, "devicesScroll").contentItem
            flick.contentY = toggle.mapToItem(flick.contentItem, 0, 0).y - 32
            snapBoth(view, "diagnostics")
        }

        function test_7_gearFieldCommitsOnce() {
            const field = createTemporaryObject(gearComponent, page, {gear: undefined})
            const ring = find(field, "chainring")
            ring.forceActiveFocus()
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_0)
            keyClick(Qt.Key_Return)
            page.forceActiveFocus()
            compare(field.saves, 1)
            compare(field.last.chainring, 50)
            ring.forceActiveFocus()
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_2)
            page.forceActiveFocus()
            compare(field.saves, 2)
            compare(field.last.chainring, 52)
            ring.forceActiveFocus()
            ring.selectAll()
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_Period)
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_Return)
            verify(find(field, "gearMessage").visible)
            compare(field.saves, 2)
            mouseClick(find(field, "removeGear"))
            compare(field.saves, 3)
            compare(field.last, undefined)
        }

        // Both sheets take the keyboard when they open, and Escape cancels
        // them as their own buttons do.
        function test_9_escapeClosesTheSheets() {
            const view = shown()
            view.viewState.scanTarget = "heart_rate_3"
            const scan = sheetIn(view, "scanSheetLoader", "scanSheet")
            tryVerify(() => scan.opened)
            verify(scan.activeFocus, "the scan sheet has the keyboard")
            keyClick(Qt.Key_Escape)
            tryVerify(() => view.viewState.scanTarget === "")

            view.viewState.showSpinDown = true
            const spin = sheetIn(view, "spinDownLoader", "spinDownSheet")
            tryVerify(() => spin.opened)
            verify(spin.activeFocus, "the spin-down sheet has the keyboard")
            const start = spyOn(find(spin.contentItem, "startSpinDown"), "clicked")
            keyClick(Qt.Key_Return)
            compare(start.count, 0, "Return presses only an enabled start")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !view.viewState.showSpinDown)
        }
    }
}
