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

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        anchors.centerIn: parent
        modal: true
        visible: screen.isDeleting
        title: screen.deleteTitleText
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: screen.dismissDelete()
        readonly property alias confirmButton: confirmDelete
        Label {
            text: "Las sesiones ya grabadas conservan su programa."
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                id: confirmDelete
                objectName: "confirmDelete"
                text: "Eliminar"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                palette.buttonText: root.token("villarrica")
                onClicked: screen.confirmDelete()
            }
        }
    }
}
