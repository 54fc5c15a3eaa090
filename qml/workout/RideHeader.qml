import QtQuick
import QtQuick.Controls
import Taldo.Design
import Taldo.App

// The cockpit's first row: title, mode, maximal-effort warning, power match,
// battery badges, backup chips and the ride settings popover.
//
// The row never asks for more than its width. The title is what gives way
// first: it shrinks, then is cut, down to a quarter of the row (less only
// when it is shorter). Past that the chips flow onto a further line rather
// than being cut or pushing the settings button out, so that every chip,
// badge and the button stay whole at any width and with any number of
// sources.
Item {
    id: root

    property var view              // WorkoutViewState
    property int scheme: Design.scheme
    readonly property var header: view.header
    readonly property real chipSize: header.chipSize || 11
    readonly property real titleSize: view.layout.title
    readonly property real spacing: 10

    // The width left of the settings button, and what the title keeps of it.
    readonly property real room: Math.max(0, width - settingsButton.width - spacing)
    readonly property real titleFloor: Math.min(title.implicitWidth, 0.25 * width)
    readonly property real titleGap: title.implicitWidth > 0 ? spacing : 0
    // The chips on one line while the title can give them room, else on as
    // many lines as they need; never narrower than the widest of them. One
    // line is given a pixel more than its chips add up to: the flow adds
    // their fractional widths again as it places them, and a line exactly as
    // wide as the sum could send its last chip to a second line.
    readonly property real chipsWidth: Math.min(room, Math.max(chips.widest,
                                                 Math.min(chips.natural + 1, room - titleFloor - titleGap)))

    implicitHeight: Math.max(title.implicitHeight, chips.implicitHeight, settingsButton.implicitHeight)

    Text {
        Accessible.name: text
        id: title
        objectName: "title"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, root.room - root.chipsWidth - root.titleGap))
        text: Design.upper(root.header.title || "")
        textFormat: Text.PlainText
        font: Design.headingFont(root.titleSize)
        color: Design.color("ink-000", root.scheme)
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.max(1, Math.floor(0.6 * root.titleSize))
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Flow {
        id: chips
        objectName: "headerChips"
        // Every item of a line as tall as a chip, so that a line's badges
        // and chips share their middle.
        readonly property real lineHeight: modeChip.implicitHeight
        // One line's width, and the widest item's.
        readonly property real natural: {
            let sum = 0
            let count = 0
            for (let i = 0; i < children.length; ++i) {
                const item = children[i]
                if (item.visible && item.implicitWidth > 0) {
                    sum += item.implicitWidth
                    ++count
                }
            }
            return sum + Math.max(0, count - 1) * spacing
        }
        readonly property real widest: {
            let most = 0
            for (let i = 0; i < children.length; ++i)
                if (children[i].visible)
                    most = Math.max(most, children[i].implicitWidth)
            return most
        }

        x: title.width + root.titleGap
        anchors.verticalCenter: parent.verticalCenter
        width: root.chipsWidth
        spacing: root.spacing

        Chip {
            id: modeChip
            width: Math.min(implicitWidth, chips.width)
            text: root.header.mode ? root.header.mode.text : ""
            tone: root.header.mode ? root.header.mode.tone : Design.Accent
            size: root.chipSize
            scheme: root.scheme
        }
        Chip {
            width: Math.min(implicitWidth, chips.width)
            visible: root.header.maxEffort !== undefined
            text: visible ? root.header.maxEffort.text : ""
            tone: Design.Warn
            size: root.chipSize
            scheme: root.scheme
        }
        Chip {
            objectName: "powerMatch"
            width: Math.min(implicitWidth, chips.width)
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
            Item {
                required property var modelData
                implicitWidth: badge.implicitWidth
                width: implicitWidth
                height: chips.lineHeight
                BatteryBadge {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    percent: parent.modelData.percent
                    size: root.chipSize
                    scheme: root.scheme
                    ToolTip.text: parent.modelData.tooltip
                    ToolTip.visible: badgeHover.hovered
                    HoverHandler { id: badgeHover }
                }
            }
        }
        Repeater {
            model: root.header.backups || []
            Chip {
                required property var modelData
                width: Math.min(implicitWidth, chips.width)
                text: modelData.text
                tone: modelData.tone
                size: root.chipSize
                scheme: root.scheme
                ToolTip.text: modelData.tooltip
                ToolTip.visible: backupHover.hovered
                HoverHandler { id: backupHover }
            }
        }
    }

    // The flexible space between the chips and the settings button.
    Item {
        objectName: "headerSpace"
        x: chips.x + chips.childrenRect.width
        width: Math.max(0, settingsButton.x - root.spacing - x)
        height: root.height
    }

    AbstractButton {
        Accessible.onPressAction: clicked()
        id: settingsButton
        objectName: "settingsButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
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
