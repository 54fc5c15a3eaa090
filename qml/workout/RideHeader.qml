import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The cockpit's first row: title, mode, maximal-effort warning, power match,
// battery badges, backup chips and the ride settings popover.
RowLayout {
    id: root

    property var view              // WorkoutViewState
    property int scheme: Design.scheme
    readonly property var header: view.header
    readonly property real chipSize: header.chipSize || 11
    readonly property real titleSize: view.layout.title

    spacing: 10

    // The title is what gives way on a short row: it shrinks, then is cut,
    // while every chip and badge keeps its whole width (their minimum is
    // their width). It grows no wider than its text, so the chips follow it.
    Text {
        objectName: "title"
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: implicitWidth
        Layout.maximumWidth: implicitWidth
        text: Design.upper(root.header.title || "")
        textFormat: Text.PlainText
        font: Design.headingFont(root.titleSize)
        color: Design.color("ink-000", root.scheme)
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.max(1, Math.floor(0.6 * root.titleSize))
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Chip {
        Layout.minimumWidth: implicitWidth
        text: root.header.mode ? root.header.mode.text : ""
        tone: root.header.mode ? root.header.mode.tone : Design.Accent
        size: root.chipSize
        scheme: root.scheme
    }
    Chip {
        Layout.minimumWidth: implicitWidth
        visible: root.header.maxEffort !== undefined
        text: visible ? root.header.maxEffort.text : ""
        tone: Design.Warn
        size: root.chipSize
        scheme: root.scheme
    }
    Chip {
        objectName: "powerMatch"
        Layout.minimumWidth: implicitWidth
        visible: root.header.powerMatch !== undefined
        text: visible ? root.header.powerMatch.text : ""
        tone: visible ? root.header.powerMatch.tone : Design.Neutral
        size: root.chipSize
        scheme: root.scheme
        Accessible.role: Accessible.Button
        Accessible.name: "Power Match"
        Accessible.description: visible ? root.header.powerMatch.value : ""
        MouseArea {
            anchors.fill: parent
            onClicked: root.view.powerMatchPressed()
        }
    }
    Repeater {
        model: root.header.badges || []
        BatteryBadge {
            required property var modelData
            Layout.minimumWidth: implicitWidth
            percent: modelData.percent
            size: root.chipSize
            scheme: root.scheme
            ToolTip.text: modelData.tooltip
            ToolTip.visible: badgeHover.hovered
            HoverHandler { id: badgeHover }
        }
    }
    Repeater {
        model: root.header.backups || []
        Chip {
            required property var modelData
            Layout.minimumWidth: implicitWidth
            text: modelData.text
            tone: modelData.tone
            size: root.chipSize
            scheme: root.scheme
            ToolTip.text: modelData.tooltip
            ToolTip.visible: backupHover.hovered
            HoverHandler { id: backupHover }
        }
    }
    Item { objectName: "headerSpace"; Layout.fillWidth: true }
    AbstractButton {
        id: settingsButton
        objectName: "settingsButton"
        Layout.minimumWidth: implicitWidth
        implicitWidth: icon.width
        implicitHeight: icon.height
        Accessible.name: "Ajustes de entrenamiento"
        onClicked: root.view.showSettings = !root.view.showSettings
        contentItem: Item {}
        background: TaldoIcon {
            id: icon
            glyph: "slider.horizontal.3"
            width: root.view.layout.label
            height: root.view.layout.label
            color: Design.color("ink-100", root.scheme)
        }
        // Around the bare icon rather than on its edge.
        FocusRing {
            shown: settingsButton.visualFocus
            outset: Design.focusRingOutset
            scheme: root.scheme
        }

        Popup {
            id: popover
            objectName: "settingsPopover"
            y: settingsButton.height + 6
            x: settingsButton.width - width
            width: 380
            padding: 0
            // Open, it has the keyboard: its keys stay its own and Escape closes it.
            focus: true
            closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
            onClosed: root.view.showSettings = false
            background: Rectangle {
                radius: Design.cardRadius
                color: Design.color("bg-100", root.scheme)
                border.width: 1
                border.color: Design.color("line-200", root.scheme)
            }
            // Kept inside the window: a short window scrolls the sheet.
            margins: 8
            contentItem: Flickable {
                implicitWidth: sheet.implicitWidth
                implicitHeight: sheet.implicitHeight
                contentWidth: sheet.implicitWidth
                contentHeight: sheet.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                RideSettingsSheet { id: sheet; view: root.view; scheme: root.scheme }
            }
        }
        OverlayCount { active: popover.visible }
        Connections {
            target: root.view
            function onShowSettingsChanged() {
                if (root.view.showSettings)
                    popover.open()
                else
                    popover.close()
            }
        }
    }
}
