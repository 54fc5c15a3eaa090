import QtQuick
import QtQuick.Dialogs
import Taldo.App

// The window's own file panel, for a desktop without the file-chooser
// portal: the library's files, the FIT exports and the log export. It opens
// over the window the athlete was using, else over `mainWindow`, and tells
// the chooser at once whether it came up.
FileDialog {
    id: panel

    required property Window mainWindow
    // Closing the dialog of an earlier request must not cancel the new one.
    property bool replacing: false

    objectName: "filePanel"
    // The desktop's native dialog may be the portal that just failed.
    options: FileDialog.DontUseNativeDialog
    onAccepted: DialogFileChooser.chosen(selectedFile)
    onRejected: {
        if (!replacing)
            DialogFileChooser.cancelled()
    }

    property Connections requests: Connections {
        target: DialogFileChooser
        function onRequested(saving, title, button, nameFilters, folder, proposed, owner) {
            // The chooser has already ended an earlier request.
            panel.replacing = true
            panel.close()
            panel.replacing = false
            if (!DialogFileChooser.canShow(panel)) {
                DialogFileChooser.opened(false)
                return
            }
            panel.parentWindow = owner ? owner : panel.mainWindow
            panel.fileMode = saving ? FileDialog.SaveFile : FileDialog.OpenFile
            panel.title = title
            panel.acceptLabel = button
            panel.nameFilters = nameFilters
            panel.currentFolder = folder
            if (proposed.toString() !== "")
                panel.selectedFile = proposed
            panel.open()
            DialogFileChooser.opened(panel.visible)
        }
    }
}
