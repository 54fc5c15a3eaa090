import QtQuick
import Taldo.App

// The window's own file panel, for a desktop without the file-chooser
// portal: the library's files, the FIT exports and the log export. It opens
// over the window the athlete was using, else over `mainWindow`, and tells
// the chooser at once whether it came up. The panel (FilePanelSheet) is
// loaded on the first request, once the chooser has found the modules it
// imports: a machine without them gets a message, not a window that fails
// to load.
Item {
    id: root

    // The window to open over when the athlete is in none of ours (a
    // Window, or a QQuickView in tests).
    required property var mainWindow
    // The panel, once a request has loaded it.
    readonly property var sheet: loader.item

    objectName: "filePanel"

    Loader {
        id: loader
        active: false
        source: Qt.resolvedUrl("FilePanelSheet.qml")
    }

    Connections {
        target: DialogFileChooser
        function onRequested(saving, title, button, filter, extensions, folder, proposed, owner) {
            // The chooser has already ended an earlier request.
            if (!DialogFileChooser.canShow(root)) {
                DialogFileChooser.opened(false)
                return
            }
            loader.active = true
            if (!loader.item) {
                DialogFileChooser.opened(false)
                return
            }
            loader.item.show(owner ? owner : root.mainWindow, saving, title, button, filter, extensions, folder,
                             proposed)
            DialogFileChooser.opened(loader.item.visible)
        }
    }
}
