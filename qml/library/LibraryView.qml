import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The library screen: the list column, a divider and the detail column,
// with the schedule sheet and the delete confirmation over them.
Item {
    id: root

    property int scheme: Design.scheme
    function token(name) { return Design.color(name, root.scheme) }

    // For the tests: the screen's state and its two popups.
    readonly property alias viewModel: screen
    readonly property alias schedulePopup: scheduleSheet
    readonly property alias deletePopup: deleteDialog

    LibraryViewModel {
        id: screen
        objectName: "libraryScreen"
        app: AppModel
    }
    Component.onCompleted: screen.appear()

    RowLayout {
        anchors.fill: parent
        spacing: 0
        LibraryListColumn {
            Layout.preferredWidth: 320
            Layout.fillHeight: true
            screen: screen
            scheme: root.scheme
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: root.token("line-100")
        }
        WorkoutDetailPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            screen: screen
            scheme: root.scheme
        }
    }

    Sheet {
        id: scheduleSheet
        objectName: "scheduleSheet"
        padding: 0
        visible: screen.scheduleSheet !== null
        scheme: root.scheme
        // Open, it has the keyboard: Escape cancels it, Return schedules.
        onClosed: screen.closeSchedule()
        contentItem: Loader {
            focus: true
            active: screen.scheduleSheet !== null
            sourceComponent: ScheduleSheet {
                sheet: screen.scheduleSheet
                scheme: root.scheme
            }
        }
    }

    // The delete question. Escape, a press beside it or "Cancelar" keep the
    // workout; Return presses the focused button, else "Cancelar": a stray
    // Return never deletes.
    Sheet {
        id: deleteDialog
        objectName: "deleteDialog"
        width: 440
        visible: screen.isDeleting
        scheme: root.scheme
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: screen.dismissDelete()
        // Neither button keeps the focus Tab gave it the last time: a
        // Return means "Cancelar" until Tab reaches "Eliminar" again.
        onOpened: {
            cancelDelete.focus = false
            confirmDelete.focus = false
            deleteContent.forceActiveFocus()
        }
        readonly property string title: screen.deleteTitleText
        readonly property alias confirmButton: confirmDelete

        contentItem: ColumnLayout {
            id: deleteContent
            spacing: 16
            focus: true
            Keys.onReturnPressed: cancelDelete.clicked()
            Keys.onEnterPressed: cancelDelete.clicked()

            Text {
                Accessible.name: text
                objectName: "deleteTitle"
                Layout.fillWidth: true
                text: deleteDialog.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Design.text(18, Font.DemiBold)
                color: root.token("ink-000")
            }
            Text {
                Accessible.name: text
                objectName: "deleteMessage"
                Layout.fillWidth: true
                text: "Las sesiones ya grabadas conservan su programa."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Design.text(14, Font.Normal)
                color: root.token("ink-100")
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Item { Layout.fillWidth: true }
                SecondaryButton {
                    id: cancelDelete
                    objectName: "cancelDelete"
                    title: "Cancelar"
                    scheme: root.scheme
                    onClicked: deleteDialog.close()
                }
                PrimaryButton {
                    id: confirmDelete
                    objectName: "confirmDelete"
                    title: "Eliminar"
                    destructive: true
                    scheme: root.scheme
                    onClicked: screen.confirmDelete()
                }
            }
        }
    }
}
