import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The modal form that edits a planned session's name, day, notes and key
// flag. "Guardar" hands the form to the detail, which queues what changed.
Sheet {
    id: sheet

    required property SessionDetailModel detail

    width: 420

    onAboutToShow: {
        const form = detail.editForm()
        nameField.text = form.name
        picker.day = form.day
        notesArea.text = form.notes
        keySwitch.checked = form.key
    }
    onClosed: detail.editing = false

    // A short window scrolls the form inside the room below the menu bar.
    contentItem: VerticalScrollView {
        id: form
        focus: true
        // The bar runs in the sheet's right margin, clear of the fields,
        // and shows whenever the form is taller than the sheet.
        ScrollBar.vertical: ScrollBar {
            parent: form
            x: form.width + (sheet.rightPadding - width) / 2
            height: form.height
            policy: form.contentHeight > form.availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            width: form.availableWidth
            spacing: 14
            // Open, it has the keyboard: Escape cancels, Return saves.
            focus: true
            Keys.onReturnPressed: saveButton.clicked()
            Keys.onEnterPressed: saveButton.clicked()

            TaldoHeading {
                text: "Editar sesión"
                size: 20
                scheme: sheet.scheme
            }
            TaldoLabel {
                text: "Nombre"
                size: 11
                scheme: sheet.scheme
            }
            TaldoField {
                id: nameField
                objectName: "editName"
                Layout.fillWidth: true
                placeholderText: "Nombre"
                scheme: sheet.scheme
            }
            TaldoLabel {
                text: "Fecha"
                size: 11
                scheme: sheet.scheme
            }
            DatePicker {
                id: picker
                objectName: "editDay"
                Layout.fillWidth: true
                scheme: sheet.scheme
            }
            TaldoLabel {
                text: "Notas"
                size: 11
                scheme: sheet.scheme
            }
            ScrollView {
                id: notesBox
                // Its lines wrap: no horizontal bar lies over the last one.
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                Layout.fillWidth: true
                Layout.preferredHeight: 100
                // The text area fills the box, but sizes the scrolled content to
                // its text alone: its widest line and its lines' height. The
                // content is kept at least as large as the box, so the whole
                // area, frame and all, lies in it.
                function fill() {
                    const flick = contentItem
                    const high = Math.max(availableHeight, flick.contentHeight)
                    if (flick.contentWidth !== availableWidth)
                        flick.contentWidth = availableWidth
                    if (flick.contentHeight !== high)
                        flick.contentHeight = high
                }
                Connections {
                    target: notesBox.contentItem
                    function onContentWidthChanged() { notesBox.fill() }
                    function onContentHeightChanged() { notesBox.fill() }
                }
                onAvailableWidthChanged: fill()
                onAvailableHeightChanged: fill()
                Component.onCompleted: fill()
                TextArea {
                    id: notesArea
                    objectName: "editNotes"
                    Accessible.name: "Notas"
                    wrapMode: TextArea.Wrap
                    font: Design.text(14, Font.Normal)
                    color: Design.color("ink-000", sheet.scheme)
                    background: Rectangle {
                        radius: 3
                        color: "transparent"
                        border.color: Design.color("line-200", sheet.scheme)
                        border.width: 1
                        FocusRing {
                            shown: Design.focusRingShown(notesArea.activeFocus, notesArea.focusReason)
                            radius: 3
                            scheme: sheet.scheme
                        }
                    }
                }
            }
            Switch {
                id: keySwitch
                objectName: "editKey"
                text: "Sesión clave"
                FocusRing {
                    parent: keySwitch.indicator
                    shown: keySwitch.visualFocus
                    outset: Design.focusRingOutset
                    scheme: sheet.scheme
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item { Layout.fillWidth: true }
                SecondaryButton {
                    objectName: "editCancel"
                    title: "Cancelar"
                    scheme: sheet.scheme
                    onClicked: sheet.close()
                }
                PrimaryButton {
                    id: saveButton
                    objectName: "editSave"
                    title: "Guardar"
                    scheme: sheet.scheme
                    onClicked: {
                        sheet.detail.saveForm(nameField.text, picker.day, notesArea.text, keySwitch.checked)
                        sheet.close()
                    }
                }
            }
        }
    }
}
