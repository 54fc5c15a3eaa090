import QtQuick
import QtQuick.Controls
import Taldo.Design

// A modal sheet of the window: a panel framed as a card, centred in the room
// below the main window's menu bar, over the design's dimming layer, which
// covers the whole window so the page under it reads as set aside and its
// edges never seem to belong to the sheet. Open, it has the keyboard, and
// Escape closes it; what closing means is the sheet's own (onClosed).
Popup {
    id: sheet

    property int scheme: Design.scheme
    // The panel's fill: bg-100, a step above the page; a sheet whose content
    // brings cards of its own keeps the page's bg-000 under them.
    property string surface: "bg-100"
    // The top of the room the sheet is centred in.
    readonly property real top: ApplicationWindow.menuBar ? ApplicationWindow.menuBar.height : 0
    // The most the sheet may be high: the room below the menu bar, less a
    // margin above and below. A sheet that may need more scrolls its content.
    readonly property real margin: 12
    readonly property real room: parent ? parent.height - top - 2 * margin : 0

    parent: Overlay.overlay
    // The size is bound here, to the content's and at most the room, not
    // left to the popup to take: the centring reads it, and a size the popup
    // takes by itself may change while the sheet is being placed (on a slow
    // machine), which sends the placing round in a loop.
    width: implicitWidth
    height: parent ? Math.min(implicitHeight, room) : implicitHeight
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round(top + (parent.height - top - height) / 2) : 0
    modal: true
    padding: 24
    focus: true
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        objectName: "sheetFrame"
        radius: Design.cardRadius
        color: Design.color(sheet.surface, sheet.scheme)
        border.color: Design.color("line-100", sheet.scheme)
        border.width: Design.strokeWidth
    }

    Overlay.modal: Rectangle {
        objectName: "sheetBackdrop"
        color: Design.color("overlay", sheet.scheme)
    }
}
