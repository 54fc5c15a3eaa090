import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt.labs.folderlistmodel
import Taldo.Design
import Taldo.App

// The window's own file panel, drawn as the application's sheets are, over
// the window in use: the folder shown (its path, the way up, its folders
// first, then its files of the filter's kind), the name field when saving,
// the filter in words and the confirming button. Before it replaces a file
// it asks. Escape cancels; Return presses the focused button, confirms from
// the name field and opens the entry chosen in the list. The imports above
// are the ones DialogFileChooser.canShow looks for.
Sheet {
    id: sheet

    // The panel's state and its question, for tests.
    readonly property FilePanelState panelState: panel
    readonly property Popup questionSheet: question

    // The window the panel is over. Closed under it (the settings window's
    // close button), the request is cancelled: a panel left open in a
    // hidden window would keep the export waiting for an answer.
    property var overWindow: null
    Connections {
        target: sheet.overWindow
        function onVisibleChanged() {
            if (sheet.visible && !sheet.overWindow.visible)
                panel.cancel()
        }
    }

    // Opens the panel over `window` for one request.
    function show(window, saving, title, button, filter, extensions, folder, proposed) {
        sheet.overWindow = window
        sheet.parent = window.contentItem
        panel.start(saving, title, button, filter, extensions, folder, proposed)
        list.currentIndex = -1
        sheet.open()
        sheet.focusMain()
    }
    // The keyboard goes to the name field when saving, else to the list.
    function focusMain() {
        if (panel.saving) {
            nameField.forceActiveFocus()
            nameField.selectAll()
        } else {
            listFrame.forceActiveFocus()
        }
    }
    // The list entry at `index` is picked: a click, the arrows.
    function pick(index) {
        if (index < 0 || index >= folderModel.count)
            return
        list.currentIndex = index
        list.positionViewAtIndex(index, ListView.Contain)
        panel.highlight(folderModel.get(index, "fileName"), folderModel.get(index, "fileIsDir"))
    }
    function activate(index) {
        if (index < 0 || index >= folderModel.count)
            return
        panel.activate(folderModel.get(index, "fileName"), folderModel.get(index, "fileIsDir"))
    }

    objectName: "filePanelSheet"
    width: parent ? Math.min(680, parent.width - 48) : 680
    height: parent ? Math.min(560, parent.height - 48) : 560
    // Escape is handled below, so that it cancels the request, not only
    // the sheet.
    closePolicy: Popup.NoAutoClose

    FilePanelState {
        id: panel
        onChosen: file => {
            sheet.close()
            DialogFileChooser.chosen(file)
        }
        onCancelled: {
            sheet.close()
            DialogFileChooser.cancelled()
        }
        onFolderChanged: list.currentIndex = -1
        onQuestionChanged: {
            if (panel.question !== "")
                question.open()
            else
                question.close()
        }
    }

    FolderListModel {
        id: folderModel
        folder: panel.folder
        nameFilters: panel.nameFilters
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        sortField: FolderListModel.Name
        sortCaseSensitive: false
        // The list reads a folder on a thread of its own; the entry the
        // view puts first is no choice of the athlete's.
        onStatusChanged: if (status === FolderListModel.Ready && !list.picked) list.currentIndex = -1
    }

    contentItem: FocusScope {
        focus: true
        Keys.onEscapePressed: panel.cancel()
        Keys.onReturnPressed: panel.accept()
        Keys.onEnterPressed: panel.accept()

        ColumnLayout {
            anchors.fill: parent
            spacing: 12

            TaldoHeading {
                objectName: "filePanelTitle"
                Layout.fillWidth: true
                text: panel.title
                size: 20
                scheme: sheet.scheme
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                LibraryIconButton {
                    objectName: "filePanelUp"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    glyph: "arrow.up"
                    label: "Carpeta superior"
                    // Reached by Tab; a click leaves the keyboard in the name
                    // field, where Return saves.
                    focusPolicy: Qt.TabFocus
                    enabled: panel.canGoUp
                    scheme: sheet.scheme
                    onClicked: panel.goUp()
                }
                TaldoField {
                    id: pathField
                    objectName: "filePanelPath"
                    Layout.fillWidth: true
                    text: panel.folderPath
                    mono: true
                    scheme: sheet.scheme
                    Accessible.name: "Carpeta"
                    Keys.onReturnPressed: panel.goTo(text)
                    Keys.onEnterPressed: panel.goTo(text)
                    // A path typed and left is not gone to.
                    onActiveFocusChanged: if (!activeFocus) text = Qt.binding(() => panel.folderPath)
                }
            }
            Text {
                Accessible.name: text
                objectName: "filePanelProblem"
                Layout.fillWidth: true
                visible: panel.problem !== ""
                text: panel.problem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Design.text(13, Font.Normal)
                color: Design.color("villarrica", sheet.scheme)
            }

            // The folder's entries: a frame that takes the keyboard, the
            // arrows move in it.
            T.Control {
                id: listFrame
                objectName: "filePanelList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 120
                focusPolicy: Qt.StrongFocus
                padding: 1
                Accessible.role: Accessible.List
                Accessible.name: "Archivos"

                background: Rectangle {
                    radius: 3
                    color: Design.color("bg-000", sheet.scheme)
                    border.color: Design.color("line-200", sheet.scheme)
                    border.width: 1
                    FocusRing {
                        shown: listFrame.visualFocus
                        radius: 3
                        scheme: sheet.scheme
                    }
                }
                contentItem: ListView {
                    id: list

                    // Whether the athlete has picked an entry in this folder.
                    property bool picked: false

                    clip: true
                    currentIndex: -1
                    keyNavigationEnabled: false
                    boundsBehavior: Flickable.StopAtBounds
                    model: folderModel
                    onCurrentIndexChanged: if (currentIndex < 0) picked = false
                    ScrollBar.vertical: ScrollBar {}

                    delegate: T.AbstractButton {
                        Accessible.onPressAction: clicked()
                        id: row

                        required property int index
                        required property string fileName
                        required property bool fileIsDir
                        required property var fileSize
                        required property var fileModified

                        width: ListView.view.width
                        implicitHeight: 34
                        focusPolicy: Qt.NoFocus
                        hoverEnabled: true
                        leftPadding: 10
                        rightPadding: 14
                        Accessible.name: fileName

                        onClicked: {
                            list.picked = true
                            sheet.pick(index)
                            listFrame.forceActiveFocus(Qt.MouseFocusReason)
                        }
                        onDoubleClicked: sheet.activate(index)

                        background: Rectangle {
                            color: row.ListView.isCurrentItem ? Design.chipFill(Design.Accent, sheet.scheme)
                                 : row.hovered ? Design.color("bg-200", sheet.scheme) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Item {
                                Layout.preferredWidth: 16
                                Layout.preferredHeight: 16
                                TaldoIcon {
                                    anchors.fill: parent
                                    visible: row.fileIsDir
                                    glyph: "folder"
                                    color: Design.color("ink-100", sheet.scheme)
                                }
                            }
                            Text {
                                Accessible.name: text
                                Layout.fillWidth: true
                                text: row.fileName
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                font: Design.text(14, Font.Normal)
                                color: Design.color("ink-000", sheet.scheme)
                            }
                            Text {
                                Accessible.name: text
                                visible: !row.fileIsDir
                                text: panel.sizeText(row.fileSize)
                                textFormat: Text.PlainText
                                font: Design.mono(12, Font.Normal)
                                color: Design.color("ink-200", sheet.scheme)
                            }
                            Text {
                                Accessible.name: text
                                text: panel.dateText(row.fileModified)
                                textFormat: Text.PlainText
                                font: Design.mono(12, Font.Normal)
                                color: Design.color("ink-200", sheet.scheme)
                            }
                        }
                    }
                }

                // A folder with nothing to list says so, rather than leave
                // the frame blank.
                Text {
                    Accessible.name: text
                    objectName: "filePanelEmpty"
                    anchors.centerIn: parent
                    width: parent.width - 48
                    visible: folderModel.status === FolderListModel.Ready && folderModel.count === 0
                    text: panel.filterText === "" ? "Esta carpeta está vacía."
                                                  : "En esta carpeta no hay carpetas ni archivos de este tipo."
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font: Design.text(14, Font.Normal)
                    color: Design.color("ink-200", sheet.scheme)
                }

                Keys.onUpPressed: {
                    list.picked = true
                    sheet.pick(Math.max(0, list.currentIndex - 1))
                }
                Keys.onDownPressed: {
                    list.picked = true
                    sheet.pick(Math.min(folderModel.count - 1, list.currentIndex + 1))
                }
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                        list.picked = true
                        sheet.pick(event.key === Qt.Key_Home ? 0 : folderModel.count - 1)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Backspace) {
                        panel.goUp()
                        event.accepted = true
                    }
                }
                Keys.onReturnPressed: list.currentIndex >= 0 ? sheet.activate(list.currentIndex) : panel.accept()
                Keys.onEnterPressed: list.currentIndex >= 0 ? sheet.activate(list.currentIndex) : panel.accept()
            }

            TaldoLabel {
                visible: panel.saving
                text: "Nombre del archivo"
                size: 11
                scheme: sheet.scheme
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                TaldoField {
                    id: nameField
                    objectName: "filePanelName"
                    Layout.fillWidth: true
                    visible: panel.saving
                    text: panel.name
                    scheme: sheet.scheme
                    Accessible.name: "Nombre del archivo"
                    onTextEdited: panel.name = text
                    Keys.onReturnPressed: panel.accept()
                    Keys.onEnterPressed: panel.accept()
                }
                Text {
                    Accessible.name: text
                    objectName: "filePanelFilter"
                    Layout.fillWidth: !panel.saving
                    Layout.maximumWidth: panel.saving ? 260 : Number.POSITIVE_INFINITY
                    visible: panel.filterText !== ""
                    text: panel.filterText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Design.text(13, Font.Normal)
                    color: Design.color("ink-100", sheet.scheme)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                SecondaryButton {
                    objectName: "filePanelCancel"
                    title: "Cancelar"
                    scheme: sheet.scheme
                    onClicked: panel.cancel()
                }
                PrimaryButton {
                    objectName: "filePanelAccept"
                    title: panel.button
                    enabled: panel.canAccept
                    scheme: sheet.scheme
                    onClicked: panel.accept()
                }
            }
        }
    }

    // The question before a file is replaced, a sheet over the panel:
    // Escape and "Cancelar" keep the file and the panel; Return presses the
    // focused button, else "Cancelar": a stray Return never replaces.
    Sheet {
        id: question

        objectName: "filePanelQuestion"
        parent: sheet.contentItem
        width: Math.min(420, sheet.width - 48)
        scheme: sheet.scheme
        closePolicy: Popup.NoAutoClose
        // A click on the panel's button leaves the keyboard there: the
        // question takes it, with neither of its buttons focused from an
        // earlier time, so that Return means "Cancelar" until Tab reaches
        // "Reemplazar".
        onOpened: {
            keepButton.focus = false
            replaceButton.focus = false
            questionScope.forceActiveFocus()
        }
        onClosed: if (sheet.visible) sheet.focusMain()

        contentItem: FocusScope {
            id: questionScope
            implicitHeight: questionColumn.implicitHeight
            focus: true
            Keys.onEscapePressed: panel.keep()
            // A Return no button takes keeps the file, as on the delete
            // question: the Return that asked may still be held down, and
            // its repeats do not always come marked as repeats.
            Keys.onReturnPressed: panel.keep()
            Keys.onEnterPressed: panel.keep()

            ColumnLayout {
                id: questionColumn
                anchors.fill: parent
                spacing: 20
                Text {
                    Accessible.name: text
                    objectName: "filePanelQuestionText"
                    Layout.fillWidth: true
                    text: panel.question
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Design.text(18, Font.DemiBold)
                    color: Design.color("ink-000", sheet.scheme)
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    SecondaryButton {
                        id: keepButton
                        objectName: "filePanelKeep"
                        title: "Cancelar"
                        scheme: sheet.scheme
                        onClicked: panel.keep()
                    }
                    PrimaryButton {
                        id: replaceButton
                        objectName: "filePanelReplace"
                        title: "Reemplazar"
                        scheme: sheet.scheme
                        onClicked: panel.replace()
                    }
                }
            }
        }
    }
}
