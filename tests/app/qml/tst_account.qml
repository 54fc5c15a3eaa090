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

    // The code step over a stand-in presenter that records what the page asks.
    QtObject {
        id: fake
        property string email: "ana@correo.es"
        property string code: ""
        property bool codeSent: true
        property bool busy: false
        property string error: ""
        property bool errorShown: error !== ""
        property bool sendEnabled: true
        property bool signInEnabled: code.length === 6
        property bool changeEmailEnabled: !busy
        property bool guestEnabled: !busy
        property string sendTitle: "Enviar código"
        property string signInTitle: "Entrar"
        property string hint: "Te enviamos un código a ana@correo.es."
        property bool bannerShown: false
        property string bannerText: ""
        property int bannerTone: 0
        property string versionLine: "Versión dev · 0"
        property var calls: []
        function sendCode() { calls.push("sendCode") }
        function signIn() { calls.push("signIn") }
        function changeEmail() { calls.push("changeEmail") }
        function continueAsGuest() { calls.push("continueAsGuest") }
    }

    Component { id: loginView; LoginView { anchors.fill: parent } }
    Component { id: codeStep; LoginPage { anchors.fill: parent; screen: fake } }
    Component { id: settingsView; SettingsView { width: 680; height: 720 } }
    Component { id: settingsWindow; SettingsWindow {} }
    Component { id: homeView; HomeView { width: 900; height: 700 } }

    GuardedTestCase {
        name: "Account"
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

        // The item showing `text` (a text's or a button's title).
        function findText(item, text) {
            if (item.text === text || item.title === text)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findText(item.children[i], text)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item)
                return findText(item.contentItem, text)
            return null
        }

        function yIn(item, within) { return item.mapToItem(within, 0, 0).y }

        function type(text) {
            for (const c of text)
                keyClick(c === "." ? Qt.Key_Period : c)
        }

        // Return sends the address; the app model's refusal shows under the step.
        function test_addressStep() {
            const view = createTemporaryObject(loginView, page)
            const send = find(view, "sendCode")
            const email = find(view, "email")
            compare(send.enabled, false)
            email.forceActiveFocus()
            keyClick(Qt.Key_A)
            email.insert(email.cursorPosition, "@")
            compare(send.enabled, false)
            type("correo.es")
            tryCompare(send, "enabled", true)
            keyClick(Qt.Key_Return)
            tryVerify(() => find(view, "error").visible)
            verify(find(view, "error").text !== "")
            tryCompare(send, "enabled", true)
            // The guest's note stands beside the button, on its line.
            const guest = find(view, "continueAsGuest")
            const note = findText(view, "Tus sesiones quedan en este equipo hasta que inicies sesión.")
            verify(guest.visible && note.visible)
            tryVerify(() => note.width > 0 && note.mapToItem(guest, 0, 0).x >= guest.width)
            fuzzyCompare(yIn(note, guest) + note.height / 2, guest.height / 2, 1)
        }

        function test_codeStep() {
            fake.calls = []
            fake.code = ""
            const view = createTemporaryObject(codeStep, page)
            const field = find(view, "code")
            const enter = find(view, "signIn")
            field.forceActiveFocus()
            type("12345")
            compare(fake.code, "12345")
            compare(enter.enabled, false)
            keyClick(Qt.Key_Return)
            compare(fake.calls, ["signIn"], "the page asks; the presenter refuses five digits")
            keyClick(Qt.Key_6)
            tryCompare(enter, "enabled", true)
            mouseClick(enter)
            mouseClick(find(view, "changeEmail"))
            compare(fake.calls, ["signIn", "signIn", "changeEmail"])
            compare(find(view, "hint").text, "Te enviamos un código a ana@correo.es.")
        }

        // A failure that comes once the page is shown grows the card: the line
        // stands under the step, inside the card, above the guest's button.
        function test_errorInsideTheCard_data() {
            return [{ tag: "address step", codeSent: false, last: "sendCode" },
                    { tag: "code step", codeSent: true, last: "changeEmail" }]
        }
        function test_errorInsideTheCard(data) {
            fake.codeSent = data.codeSent
            fake.error = ""
            const view = createTemporaryObject(codeStep, page)
            const card = find(view, "loginCard")
            const error = find(view, "error")
            const last = find(view, data.last)
            const guest = find(view, "continueAsGuest")
            waitForRendering(view)
            const plain = card.height
            fake.error = "Sin conexión. Inténtalo de nuevo."
            tryVerify(() => error.visible && yIn(error, card) >= yIn(last, card) + last.height
                      && yIn(error, card) + error.height <= card.height - Design.cardPadding
                      && yIn(guest, view) >= yIn(card, view) + card.height, 60000,
                      "the error lies inside the card, under the step")
            fake.error = ""
            tryCompare(card, "height", plain, 60000, "the card shrinks back")
            fake.codeSent = true
        }

        function test_settingsDefaultsAndDiagnosticsSheet() {
            const view = createTemporaryObject(settingsView, page)
            tryCompare(find(view, "accountText"), "text", "Sin cuenta")
            compare(find(view, "pausePolicy").currentText, "Potencia segura (50 W)")
            compare(find(view, "maxEffortMode").currentText, "Resistencia (%)")
            compare(view.screen.maxEffortText, "40 %")
            compare(view.screen.retentionText, "30 días")
            verify(find(view, "audio").checked)
            compare(find(view, "shortcut-togglePause").text, "espacio")
            // The button lies below the fold of a 720-point window.
            find(view, "openDiagnostics").clicked()
            const sheet = view.diagnosticsSheet
            tryCompare(sheet, "visible", true)
            compare(sheet.width, 640)
            compare(sheet.height, 640)
        }

        // The diagnostics sheet stands out from the settings in both
        // schemes: the page under it is dimmed and the sheet has its frame.
        function test_diagnosticsSheetOverTheDimmedPage_data() {
            return [{ tag: "dark", scheme: Design.Dark }, { tag: "light", scheme: Design.Light }]
        }
        function test_diagnosticsSheetOverTheDimmedPage(data) {
            const view = createTemporaryObject(settingsView, page)
            const scheme = Design.scheme
            Design.scheme = data.scheme
            try {
                waitForRendering(page)
                const before = grabImage(page)
                find(view, "openDiagnostics").clicked()
                const sheet = view.diagnosticsSheet
                tryVerify(() => sheet.opened)
                compare(sheetLookFaults(page, before, sheet), [])
                sheet.close()
                tryVerify(() => !sheet.visible)
            } finally {
                Design.scheme = scheme
            }
        }

        // Escape closes the settings window, after the diagnostics sheet
        // open in it; Ctrl+W closes it too, and it opens again.
        function test_settingsWindowClosesOnEscapeAndCtrlW() {
            const window = createTemporaryObject(settingsWindow, page)
            window.open()
            tryVerify(() => window.activeFocusItem !== null, hangGuard, "the window has the keyboard")
            const view = find(window.contentItem, "settingsView")
            find(view, "openDiagnostics").clicked()
            const sheet = view.diagnosticsSheet
            tryVerify(() => sheet.opened)
            verify(sheet.activeFocus, "the diagnostics sheet has the keyboard")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            verify(window.visible, "the first Escape closes only the sheet")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !window.visible)

            window.open()
            tryVerify(() => window.activeFocusItem !== null, hangGuard, "the window has the keyboard")
            keyClick(Qt.Key_W, Qt.ControlModifier)
            tryVerify(() => !window.visible)
        }

        // A guest's sync card on the home screen: the note under the rows, above the link.
        function test_homeGuestNote() {
            const view = createTemporaryObject(homeView, page)
            const card = find(view, "syncCard")
            const note = find(card, "guestNote")
            tryCompare(note, "visible", true)
            compare(note.text, "Sin cuenta: todo queda en este equipo.")
            const lastRow = findText(card, "Última sincronización")
            const link = findText(card, "Abrir Sincronización")
            tryVerify(() => note.height > 0 && yIn(note, card) >= yIn(lastRow, card) + lastRow.height
                      && yIn(note, card) + note.height <= yIn(link, card))
        }
    }
}
