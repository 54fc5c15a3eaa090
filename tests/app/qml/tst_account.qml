import QtQuick
import QtQuick.Layouts
import QtTest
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
        property bool sendEnabled: true
        property bool signInEnabled: code.length === 6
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

    TestCase {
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
            tryVerify(() => find(view, "error").visible, 5000)
            verify(find(view, "error").text !== "")
            tryCompare(send, "enabled", true)
            verify(find(view, "continueAsGuest").visible)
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
    }
}
