import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Taldo.Design
import Taldo.App

// The library's left column: heading, search, "Nuevo" and "Importar", the
// message line, the folder filter and the workout rows. Rows, "Nuevo" and
// "Importar" go through the screen's unsaved-changes guard; folders do not.
Rectangle {
    id: root

    required property LibraryViewModel screen
    property int scheme: Design.scheme
    function token(name) { return Design.color(name, root.scheme) }

    color: token("bg-100")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        TaldoHeading {
            text: "Biblioteca"
            size: 28
            scheme: root.scheme
        }
        TaldoField {
            objectName: "search"
            Layout.fillWidth: true
            placeholderText: "Buscar"
            text: root.screen.library.query
            scheme: root.scheme
            onTextEdited: root.screen.library.query = text
        }
        RowLayout {
            spacing: 8
            SecondaryButton {
                objectName: "newWorkout"
                title: "Nuevo"
                scheme: root.scheme
                onClicked: root.screen.newWorkout()
            }
            SecondaryButton {
                objectName: "importWorkout"
                title: "Importar"
                scheme: root.scheme
                onClicked: root.screen.importWorkout()
            }
        }
        Text {
            Accessible.name: text
            objectName: "messageLine"
            Layout.fillWidth: true
            visible: root.screen.hasMessage
            text: root.screen.messageLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.text(12, Font.Normal)
            // A failure in the alert colour; a notice in the neutral one.
            color: Design.chipForeground(root.screen.messageTone, root.scheme)
        }
        ColumnLayout {
            objectName: "folders"
            Layout.fillWidth: true
            visible: root.screen.folderRows.length > 0
            spacing: 2
            TaldoLabel {
                text: "Carpetas"
                size: 11
                scheme: root.scheme
            }
            // The rows in a column, not the layout: folders come and go.
            Column {
                Layout.fillWidth: true
                width: parent ? parent.width : 0
                spacing: 2
                Repeater {
                    model: root.screen.folderRows
                    delegate: T.AbstractButton {
                        id: folderRow
                        required property var modelData
                        objectName: "folder-" + modelData.title
                        width: parent ? parent.width : 0
                        implicitHeight: 26
                        leftPadding: 8
                        rightPadding: 8
                        Accessible.name: modelData.title
                        background: Rectangle {
                            radius: 3
                            color: folderRow.modelData.chosen ? root.token("pacifico-soft") : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            Item {
                                Layout.preferredWidth: 18
                                Layout.preferredHeight: 18
                                TaldoIcon {
                                    anchors.centerIn: parent
                                    width: 16
                                    height: 16
                                    glyph: folderRow.modelData.icon
                                    color: root.token(folderRow.modelData.chosen ? "pacifico" : "ink-100")
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: folderRow.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Design.text(13, folderRow.modelData.chosen ? Font.DemiBold : Font.Normal)
                                color: root.token("ink-000")
                            }
                        }
                        onClicked: root.screen.chooseFolder(modelData.folder)
                        FocusRing { shown: folderRow.visualFocus; radius: 3; scheme: root.scheme }
                    }
                }
            }
        }
        TaldoLabel {
            text: "Entrenamientos"
            size: 11
            scheme: root.scheme
        }
        // The list fills a cell of its own, as every list that makes its
        // rows does here: the layout never holds what makes and drops items.
        Item {
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            Layout.fillHeight: true
        ListView {
            id: list
            objectName: "workouts"
            anchors.fill: parent
            clip: true
            spacing: 4
            model: root.screen.rows
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: T.AbstractButton {
                id: workoutRow
                required property string workoutId
                required property string name
                required property string estimate
                required property var chips
                required property bool highlighted
                required property string spoken
                objectName: "row-" + name
                width: list.width
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                padding: 10
                Accessible.name: spoken
                Accessible.selected: highlighted
                // Return presses it, as Space does.
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                background: Rectangle {
                    radius: 3
                    color: root.token(workoutRow.highlighted ? "bg-200" : "bg-000")
                    border.color: root.token(workoutRow.highlighted ? "pacifico" : "line-100")
                    border.width: 1
                }
                contentItem: ColumnLayout {
                    spacing: 6
                    Text {
                        Layout.fillWidth: true
                        text: workoutRow.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Design.text(14, Font.DemiBold)
                        color: root.token("ink-000")
                    }
                    Text {
                        Accessible.name: text
                        text: workoutRow.estimate
                        textFormat: Text.PlainText
                        font: Design.mono(12, Font.Normal)
                        color: root.token("ink-100")
                    }
                    Row {
                        spacing: 4
                        Repeater {
                            model: workoutRow.chips
                            Chip {
                                required property var modelData
                                text: modelData.text
                                tone: modelData.tone
                                size: 11
                                scheme: root.scheme
                            }
                        }
                    }
                }
                onClicked: root.screen.select(workoutId)
                FocusRing { shown: workoutRow.visualFocus; radius: 3; scheme: root.scheme }
            }
            footer: Text {
                objectName: "emptyList"
                width: list.width
                visible: text.length > 0
                height: visible ? implicitHeight : 0
                text: root.screen.emptyText
                textFormat: Text.PlainText
                font: Design.text(13, Font.Normal)
                color: root.token("ink-100")
            }
        }
        }
    }
}
