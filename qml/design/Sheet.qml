import QtQuick
import QtQuick.Controls
import Taldo.Design

// A modal sheet of the window: a panel framed as a card, centred in the room
// below the window's menu bar, over the design's dimming layer, which
// covers the whole window so the page under it reads as set aside and its
// edges never seem to belong to the sheet. Open, it has the keyboard, and
// Escape closes it; what closing means is the sheet's own (onClosed).
Popup {
    id: sheet

    property int scheme: Design.scheme
    // The panel's fill: bg-100, a step above the page; a sheet whose content
    // brings cards of its own keeps the page's bg-000 under them.
    property string surface: "bg-100"
    // The sheet sits in an application window's content, below its menu bar,
    // else in the whole window, anchored at its centre rather than placed by
    // a position bound to its own height: the popup sets its height from its
    // content while it places itself, and such a position would be asked
    // again in the middle of being set.
    readonly property real margin: 12
    // The most the sheet may be high: that room less a margin above and
    // below. A sheet that may need more scrolls its content.
    readonly property real room: parent ? parent.height - 2 * margin : 0

    parent: ApplicationWindow.contentItem ? ApplicationWindow.contentItem : Overlay.overlay
    anchors.centerIn: parent
    width: implicitWidth
    height: parent ? Math.min(implicitHeight, room) : implicitHeight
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
