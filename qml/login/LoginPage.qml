import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The sign-in page over its presenter (a LoginScreen, or the same values in
// a plain object for a snapshot): the address step, then the code step, and
// the way to go on without an account.
Item {
    id: root

    property var screen
    property int scheme: Design.scheme

    // The keyboard follows the steps: a hidden step's field or button would
    // still take the keys, and what is typed for the code would end up in
    // the address. The code step takes the keyboard when it shows; the
    // address step takes it back when the code step that held it goes.
    readonly property bool codeStepShown: screen.codeSent
    onCodeStepShownChanged: {
        if (codeStepShown)
            codeField.forceActiveFocus()
        else if (holds(codeStep, Window.activeFocusItem))
            emailField.forceActiveFocus()
    }
    function holds(step, item) {
        for (let a = item; a; a = a.parent)
            if (a === step)
                return true
        return false
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item { Layout.fillHeight: true }

        // The block is a layout of its own inside a plain item: nested
        // directly in this column it missed the card's growth when the error
        // line appeared, and the line was drawn below the card.
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 420
            Layout.maximumWidth: 420
            implicitHeight: block.implicitHeight

            ColumnLayout {
                id: block
                width: parent.width
                spacing: 24

                RowLayout {
                    spacing: 12
                    TaldoMark {
                        size: 40
                        implicitWidth: 40
                        implicitHeight: 40
                        color: Design.color("ink-000", root.scheme)
                        Accessible.name: "TALDO"
                    }
                    TaldoHeading { text: "TALDO Zidezed"; size: 28; scheme: root.scheme }
                }
                Text {
                    Accessible.name: text
                    text: "Taldo es quien cumple."
                    textFormat: Text.PlainText
                    font: Design.serif(26, true)
                    color: Design.color("ink-000", root.scheme)
                }
                Banner {
                    objectName: "expiryBanner"
                    Layout.fillWidth: true
                    visible: root.screen.bannerShown
                    text: root.screen.bannerText
                    tone: root.screen.bannerTone
                    size: 14
                    scheme: root.scheme
                }
                Card {
                    objectName: "loginCard"
                    scheme: root.scheme
                    ColumnLayout {
                        width: parent.width
                        spacing: 14

                        // ---- address step ----
                        ColumnLayout {
                            visible: !root.screen.codeSent
                            Layout.fillWidth: true
                            spacing: 14
                            TaldoLabel { text: "Correo de tu cuenta TALDO"; size: 11; scheme: root.scheme }
                            TaldoField {
                                id: emailField
                                objectName: "email"
                                Layout.fillWidth: true
                                placeholderText: "nombre@correo.es"
                                title: "Correo de tu cuenta TALDO"
                                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                                text: root.screen.email
                                scheme: root.scheme
                                onTextEdited: root.screen.email = text
                                onAccepted: root.screen.sendCode()
                            }
                            PrimaryButton {
                                objectName: "sendCode"
                                title: root.screen.sendTitle
                                enabled: root.screen.sendEnabled
                                scheme: root.scheme
                                onClicked: root.screen.sendCode()
                            }
                        }

                        // ---- code step ----
                        ColumnLayout {
                            id: codeStep
                            visible: root.screen.codeSent
                            Layout.fillWidth: true
                            spacing: 14
                            TaldoLabel { text: "Código de 6 dígitos"; size: 11; scheme: root.scheme }
                            Text {
                                Accessible.name: text
                                objectName: "hint"
                                Layout.fillWidth: true
                                text: root.screen.hint
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Design.text(14, Font.Normal)
                                color: Design.color("ink-100", root.scheme)
                            }
                            TaldoField {
                                id: codeField
                                objectName: "code"
                                Layout.fillWidth: true
                                mono: true
                                placeholderText: "000000"
                                title: "Código de 6 dígitos"
                                inputMethodHints: Qt.ImhNoPredictiveText
                                text: root.screen.code
                                scheme: root.scheme
                                onTextEdited: {
                                    root.screen.code = text
                                    // The filter may keep what was there: show it again.
                                    if (text !== root.screen.code)
                                        text = root.screen.code
                                }
                                onAccepted: root.screen.signIn()
                            }
                            RowLayout {
                                spacing: 12
                                PrimaryButton {
                                    objectName: "signIn"
                                    title: root.screen.signInTitle
                                    enabled: root.screen.signInEnabled
                                    scheme: root.scheme
                                    onClicked: root.screen.signIn()
                                }
                                SecondaryButton {
                                    objectName: "changeEmail"
                                    title: "Cambiar correo"
                                    enabled: root.screen.changeEmailEnabled
                                    scheme: root.scheme
                                    onClicked: root.screen.changeEmail()
                                }
                            }
                        }

                        Text {
                            Accessible.name: text
                            objectName: "error"
                            visible: root.screen.errorShown
                            Layout.fillWidth: true
                            text: root.screen.error
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Design.text(13, Font.Normal)
                            color: Design.color("villarrica", root.scheme)
                        }
                    }
                }
                RowLayout {
                    spacing: 12
                    SecondaryButton {
                        objectName: "continueAsGuest"
                        title: "Continuar sin cuenta"
                        enabled: root.screen.guestEnabled
                        scheme: root.scheme
                        onClicked: root.screen.continueAsGuest()
                    }
                    Text {
                        Accessible.name: text
                        Layout.fillWidth: true
                        text: "Tus sesiones quedan en este equipo hasta que inicies sesión."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Design.text(12, Font.Normal)
                        color: Design.color("ink-200", root.scheme)
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        TaldoLabel {
            objectName: "versionLine"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 16
            text: root.screen.versionLine
            size: 11
            scheme: root.scheme
        }
    }
}
