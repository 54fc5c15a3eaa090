import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Edits one workout of the library: its name, folder, tags and description,
// and its structure as text or as steps, with a preview and an estimate.
// It keeps nothing of its own: everything is read from and written to the
// draft, which decides what an edit means.
VerticalScrollView {
    id: root

    required property WorkoutDraft draft
    property var ftp: null
    property int scheme: Design.scheme
    function token(name) { return Design.color(name, root.scheme) }

    signal save()
    signal cancel()

    // The editor's 24-point margin above and below its column is scrolled too.
    contentHeight: page.implicitHeight + 48
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    WorkoutEditorViewModel {
        id: rules
        draft: root.draft
    }

    ColumnLayout {
        id: page
        x: 24
        y: 24
        width: root.availableWidth - 48
        spacing: 16

        // Header: the title, then the refusal of a save or a mode switch,
        // then the buttons at the trailing edge. The refusal sits beside the
        // buttons while it fits there whole in two lines, else on a line of
        // its own under them. Anchored rather than laid out: the refusal wraps
        // to the width it is given, and its height must reach the column.
        Item {
            id: header
            Layout.fillWidth: true
            readonly property real gap: 12
            readonly property real rowHeight: Math.max(editorTitle.height, buttons.height)
            readonly property bool hasMessage: root.draft.saveError.length > 0
            // What the row leaves between the title and the buttons.
            readonly property real besideRoom: Math.min(360, buttons.x - editorTitle.width - 2 * gap)
            readonly property bool messageBeside: besideRoom >= 200 && besideFit.lineCount <= 2
            implicitHeight: !hasMessage ? rowHeight
                : messageBeside ? Math.max(rowHeight, saveError.height)
                : rowHeight + 8 + saveError.height

            TaldoLabel {
                id: editorTitle
                objectName: "editorTitle"
                width: Math.min(implicitWidth, header.width - buttons.width - header.gap)
                y: (header.rowHeight - height) / 2
                text: rules.title
                size: 11
                scheme: root.scheme
            }
            Text {
                Accessible.name: text
                id: saveError
                objectName: "saveError"
                visible: header.hasMessage
                x: header.messageBeside ? buttons.x - header.gap - width : 0
                y: header.messageBeside ? (header.rowHeight - height) / 2 : header.rowHeight + 8
                width: header.messageBeside ? Math.min(implicitWidth, header.besideRoom) : header.width
                text: root.draft.saveError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Design.text(13, Font.Normal)
                color: root.token("villarrica")
            }
            // The refusal laid out beside the buttons, to count its lines there.
            Text {
                id: besideFit
                visible: false
                width: Math.max(1, header.besideRoom)
                text: saveError.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: saveError.font
            }
            Row {
                id: buttons
                anchors.right: parent.right
                spacing: header.gap
                SecondaryButton {
                    objectName: "editorCancel"
                    title: "Cancelar"
                    scheme: root.scheme
                    onClicked: root.cancel()
                }
                PrimaryButton {
                    objectName: "editorSave"
                    title: "Guardar"
                    scheme: root.scheme
                    onClicked: root.save()
                }
            }
        }

        // Metadata.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            TaldoField {
                objectName: "workoutName"
                Layout.fillWidth: true
                placeholderText: "Nombre"
                text: root.draft.name
                scheme: root.scheme
                onTextEdited: root.draft.name = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TaldoField {
                    objectName: "workoutFolder"
                    Layout.fillWidth: true
                    placeholderText: "Carpeta"
                    text: root.draft.folder
                    scheme: root.scheme
                    onTextEdited: root.draft.folder = text
                }
                TaldoField {
                    objectName: "workoutTags"
                    Layout.fillWidth: true
                    placeholderText: "Etiquetas, separadas por comas"
                    text: root.draft.tagsText
                    scheme: root.scheme
                    onTextEdited: root.draft.tagsText = text
                }
            }
            // Grows from two to four lines, then scrolls.
            ScrollView {
                id: descriptionBox
                // Its lines wrap: no horizontal bar lies over the last one.
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(Math.max(description.implicitHeight, minimumBoxHeight),
                                                 maximumBoxHeight)
                readonly property real lineHeight: description.lineCount > 0
                    ? description.contentHeight / description.lineCount : fontMetrics.lineSpacing
                readonly property real minimumBoxHeight: Math.ceil(2 * lineHeight) + description.topPadding
                                                         + description.bottomPadding
                readonly property real maximumBoxHeight: Math.ceil(4 * lineHeight) + description.topPadding
                                                         + description.bottomPadding
                // The text area takes the box's width and wraps its lines in
                // it, but sets the scrolled content only as wide as its widest
                // line: the content is kept as wide as the box.
                function fillWidth() {
                    if (contentItem.contentWidth !== availableWidth)
                        contentItem.contentWidth = availableWidth
                }
                onContentWidthChanged: fillWidth()
                onAvailableWidthChanged: fillWidth()
                Component.onCompleted: fillWidth()
                TextArea {
                    id: description
                    objectName: "workoutDescription"
                    placeholderText: "Descripción"
                    Accessible.name: placeholderText
                    text: root.draft.description
                    wrapMode: TextEdit.Wrap
                    font: Design.text(15, Font.Normal)
                    color: root.token("ink-000")
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 10
                    bottomPadding: 10
                    onTextChanged: if (text !== root.draft.description) root.draft.description = text
                    FontMetrics { id: fontMetrics; font: description.font }
                    background: Rectangle {
                        radius: 3
                        color: root.token("bg-000")
                        border.color: root.token("line-200")
                        border.width: 1
                        FocusRing {
                            shown: Design.focusRingShown(description.activeFocus, description.focusReason)
                            radius: 3
                            scheme: root.scheme
                        }
                    }
                }
            }
        }

        // Mode.
        SegmentedPicker {
            objectName: "mode"
            Layout.preferredWidth: 220
            options: ["Texto", "Pasos"]
            segmentNames: ["mode-Texto", "mode-Pasos"]
            currentIndex: root.draft.mode
            accessibleName: "Editor"
            scheme: root.scheme
            onPicked: (index) => root.draft.chooseMode(index)
        }

        // The structure, as text.
        Loader {
            Layout.fillWidth: true
            active: root.draft.mode === 0
            visible: active
            sourceComponent: ColumnLayout {
                spacing: 6
                Card {
                    visible: root.draft.notRenderable.length > 0
                    raised: false
                    scheme: root.scheme
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        Text {
                            Accessible.name: text
                            Layout.fillWidth: true
                            text: root.draft.notRenderable
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Design.text(14, Font.Normal)
                            color: root.token("ink-000")
                        }
                        Text {
                            Accessible.name: text
                            Layout.fillWidth: true
                            text: rules.notRenderableHint
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Design.text(13, Font.Normal)
                            color: root.token("ink-100")
                        }
                    }
                }
                TextArea {
                    id: workoutText
                    objectName: "workoutText"
                    visible: root.draft.notRenderable.length === 0
                    Layout.fillWidth: true
                    Layout.minimumHeight: 180
                    text: root.draft.editableText
                    // A step too long for the pane goes on over the next
                    // line, broken between words: every line stays in reach.
                    wrapMode: TextEdit.Wrap
                    font: Design.mono(14, Font.Normal)
                    color: root.token("ink-000")
                    padding: 8
                    selectByMouse: true
                    Accessible.name: "Entrenamiento en texto"
                    onTextChanged: if (text !== root.draft.editableText) root.draft.editText(text)
                    background: Rectangle {
                        objectName: "workoutTextBorder"
                        radius: 3
                        color: root.token("bg-000")
                        border.color: root.token(rules.borderToken)
                        border.width: 1
                        FocusRing {
                            shown: Design.focusRingShown(workoutText.activeFocus, workoutText.focusReason)
                            radius: 3
                            scheme: root.scheme
                        }
                    }
                }
                RowLayout {
                    visible: root.draft.notRenderable.length === 0
                    Layout.fillWidth: true
                    spacing: 6
                    TaldoIcon {
                        visible: rules.hasTextError
                        width: 14
                        height: 14
                        glyph: "exclamationmark.triangle"
                        color: root.token("villarrica")
                    }
                    Text {
                        Accessible.name: text
                        objectName: "textStatus"
                        Layout.fillWidth: true
                        text: rules.statusLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Design.mono(rules.statusSize, Font.Normal)
                        color: root.token(rules.statusToken)
                    }
                }
            }
        }

        // The structure, as steps.
        Loader {
            Layout.fillWidth: true
            active: root.draft.mode === 1
            visible: active
            sourceComponent: StepListEditor {
                draft: root.draft
                scheme: root.scheme
            }
        }

        // Preview.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            TaldoLabel {
                text: "Vista previa"
                size: 11
                scheme: root.scheme
            }
            WorkoutPreview {
                objectName: "editorPreview"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                structure: root.draft.structure
                ftp: root.ftp
                scheme: root.scheme
                Accessible.name: "Vista previa de bloques"
            }
            EstimateLine {
                structure: root.draft.structure
                ftp: root.ftp
                scheme: root.scheme
            }
        }
    }
}
