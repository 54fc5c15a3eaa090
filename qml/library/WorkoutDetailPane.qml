import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The library's right column: the editor of an open draft (under the
// unsaved-changes card while an action waits), the detail of the selected
// workout with its actions, or a hint.
Item {
    id: root

    required property LibraryViewModel screen
    property int scheme: Design.scheme
    function token(name) { return Design.color(name, root.scheme) }

    readonly property var draft: root.screen.library.draft

    // The editor: a new one for every draft object.
    Item {
        id: editing
        anchors.fill: parent
        visible: root.draft !== null
        Card {
            id: unsavedCard
            objectName: "unsavedCard"
            x: 24
            y: 16
            width: editing.width - 48
            visible: root.screen.hasPending
            raised: true
            scheme: root.scheme
            RowLayout {
                width: parent.width
                spacing: 12
                TaldoIcon {
                    width: 18
                    height: 18
                    glyph: "exclamationmark.circle"
                    color: root.token("atacama")
                }
                Text {
                    Accessible.name: text
                    text: "Tienes cambios sin guardar"
                    textFormat: Text.PlainText
                    font: Design.text(14, Font.DemiBold)
                    color: root.token("ink-000")
                }
                Item { Layout.fillWidth: true }
                SecondaryButton {
                    objectName: "cardBack"
                    title: "Volver"
                    scheme: root.scheme
                    onClicked: root.screen.goBack()
                }
                SecondaryButton {
                    objectName: "cardDiscard"
                    title: "Descartar"
                    scheme: root.scheme
                    onClicked: root.screen.discard()
                }
                PrimaryButton {
                    objectName: "cardSave"
                    title: "Guardar"
                    scheme: root.scheme
                    onClicked: root.screen.saveAndContinue()
                }
            }
        }
        Repeater {
            model: root.draft ? [root.draft] : []
            delegate: WorkoutEditorView {
                required property var modelData
                objectName: "editor"
                y: unsavedCard.visible ? unsavedCard.y + unsavedCard.height : 0
                width: editing.width
                height: editing.height - y
                draft: modelData
                ftp: root.screen.library.ftp
                scheme: root.scheme
                onSave: root.screen.saveDraft()
                onCancel: root.screen.cancelEditing()
            }
        }
    }

    // The selected workout.
    VerticalScrollView {
        objectName: "detail"
        anchors.fill: parent
        visible: root.draft === null && root.screen.hasSelection
        // The detail's 24-point margin above and below its column is scrolled too.
        contentHeight: page.implicitHeight + 48
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            id: page
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16

            // The chips flow onto more lines: the first line ends before the
            // revision, which keeps the trailing edge, and a chip that does
            // not fit beside it starts the next line, where each line has the
            // whole row; only a chip wider than the whole row is cut with an
            // ellipsis.
            Item {
                id: chipRows
                objectName: "detailChips"
                Layout.fillWidth: true
                readonly property real spacing: 6
                readonly property real firstLineEnd: width - revision.width - spacing
                // Bumped as chips come and go, so that the places are worked
                // out again from the chips there are.
                property int chipsChanged: 0
                // Where each chip goes ({ x, y, width }), and the height of them all.
                readonly property var places: {
                    void chipsChanged
                    const out = []
                    let x = 0
                    let y = 0
                    let lineHeight = 0
                    let firstLine = true
                    for (let i = 0; i < chipRepeater.count; ++i) {
                        const chip = chipRepeater.itemAt(i)
                        if (!chip) {
                            out.push({ x: 0, y: 0, width: 0 })
                            continue
                        }
                        const width = Math.min(chip.implicitWidth, chipRows.width)
                        const end = firstLine ? firstLineEnd : chipRows.width
                        if (x + width > end + 0.5 && (x > 0 || firstLine)) {
                            y += (firstLine ? Math.max(lineHeight, firstLineHeight) : lineHeight) + spacing
                            x = 0
                            lineHeight = 0
                            firstLine = false
                        }
                        out.push({ x: x, y: y, width: width })
                        x += width + spacing
                        lineHeight = Math.max(lineHeight, chip.implicitHeight)
                    }
                    return { chips: out, height: out.length > 0 ? y + lineHeight : 0 }
                }
                // The first line's height: the chips', which the revision is
                // centred on.
                readonly property real firstLineHeight: chipFace.height + 2 * Design.chipVerticalPadding(11)
                implicitHeight: Math.max(places.height, revision.y + revision.implicitHeight)
                FontMetrics {
                    id: chipFace
                    font: Design.chipFont(11)
                }
                Repeater {
                    id: chipRepeater
                    model: root.screen.selectedChips
                    onItemAdded: chipRows.chipsChanged++
                    onItemRemoved: chipRows.chipsChanged++
                    Chip {
                        required property var modelData
                        required property int index
                        readonly property var place: chipRows.places.chips[index] || { x: 0, y: 0, width: 0 }
                        x: place.x
                        y: place.y
                        width: place.width
                        text: modelData.text
                        tone: modelData.tone
                        size: 11
                        scheme: root.scheme
                    }
                }
                TaldoLabel {
                    id: revision
                    anchors.right: parent.right
                    // Centred on the first line of chips.
                    y: Math.max(0, (chipRows.firstLineHeight - implicitHeight) / 2)
                    width: implicitWidth
                    text: root.screen.revisionLabel
                    size: 11
                    scheme: root.scheme
                }
            }
            Text {
                Accessible.name: text
                objectName: "detailName"
                Layout.fillWidth: true
                text: root.screen.selectedName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Design.display(26, Font.DemiBold)
                color: root.token("ink-000")
            }
            Text {
                Accessible.name: text
                Layout.fillWidth: true
                visible: root.screen.selectedDescription.length > 0
                text: root.screen.selectedDescription
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Design.text(14, Font.Normal)
                color: root.token("ink-100")
            }
            WorkoutPreview {
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                structure: root.screen.selectedStructure
                ftp: root.screen.library.ftp
                scheme: root.scheme
                Accessible.name: "Vista previa de bloques"
            }
            RowLayout {
                Layout.fillWidth: true
                EstimateLine {
                    structure: root.screen.selectedStructure
                    ftp: root.screen.library.ftp
                    scheme: root.scheme
                }
                Item { Layout.fillWidth: true }
                Text {
                    Accessible.name: text
                    text: root.screen.ftpText
                    textFormat: Text.PlainText
                    font: Design.mono(12, Font.Normal)
                    color: root.token("ink-200")
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                // The buttons flow onto a second line in a narrow pane; the
                // delete button keeps the trailing edge of the first.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: Math.max(actionFlow.implicitHeight, deleteButton.implicitHeight)
                    Flow {
                        id: actionFlow
                        anchors.left: parent.left
                        anchors.right: deleteButton.left
                        anchors.rightMargin: 8
                        spacing: 8
                        PrimaryButton {
                            id: trainButton
                            objectName: "train"
                            title: "Entrenar ahora"
                            enabled: root.screen.canTrain
                            scheme: root.scheme
                            onClicked: root.screen.train()
                        }
                        SecondaryButton {
                            objectName: "schedule"
                            title: "Programar"
                            scheme: root.scheme
                            onClicked: root.screen.requestSchedule()
                        }
                        SecondaryButton {
                            objectName: "edit"
                            title: "Editar"
                            scheme: root.scheme
                            onClicked: root.screen.edit()
                        }
                        Item {
                            width: exportLink.implicitWidth
                            height: trainButton.height
                            LinkButton {
                                id: exportLink
                                objectName: "export"
                                anchors.verticalCenter: parent.verticalCenter
                                title: "Exportar"
                                scheme: root.scheme
                                onClicked: exportMenu.open()
                                Menu {
                                    id: exportMenu
                                    y: parent.height
                                    MenuItem {
                                        text: "Zwift (.zwo)"
                                        onTriggered: root.screen.exportAs(0)
                                    }
                                    MenuItem {
                                        text: "TALDO (.json)"
                                        onTriggered: root.screen.exportAs(1)
                                    }
                                }
                            }
                        }
                    }
                    LibraryIconButton {
                        id: deleteButton
                        objectName: "delete"
                        anchors.right: parent.right
                        y: (trainButton.height - height) / 2
                        glyph: "trash"
                        label: "Eliminar"
                        scheme: root.scheme
                        onClicked: root.screen.requestDelete()
                    }
                }
                Text {
                    Accessible.name: text
                    objectName: "launchText"
                    Layout.fillWidth: true
                    visible: root.screen.launchText.length > 0
                    text: root.screen.launchText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Design.text(13, Font.Normal)
                    color: root.token("atacama")
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                visible: root.screen.showsSteps
                spacing: 6
                TaldoLabel {
                    text: "Pasos"
                    size: 11
                    scheme: root.scheme
                }
                TextEdit {
                    // A text to read and select: read as static text.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    text: root.screen.stepsText
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 12
                    bottomPadding: 12
                    font: Design.mono(13, Font.Normal)
                    color: root.token("ink-000")
                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        radius: 3
                        color: root.token("bg-100")
                    }
                }
            }
        }
    }

    // Nothing selected.
    Text {
        Accessible.name: text
        objectName: "hint"
        x: 32
        y: 32
        width: root.width - 64
        visible: root.draft === null && !root.screen.hasSelection
        text: "Elige un entrenamiento o crea uno nuevo."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Design.text(15, Font.Normal)
        color: root.token("ink-100")
    }
}
