import QtQuick
import QtQuick.Layouts
import Taldo.Design

// The ride's commands in two rows, from the ride screen's control faces.
// Where a row's commands are wider than the bar (a narrow window with the
// sidebar shown), every label shrinks by the same share, down to 0.7 of its
// size, until the wider row fits; paddings and gaps keep their size.
ColumnLayout {
    id: root

    property var view              // WorkoutViewState
    property int scheme: Design.scheme
    readonly property var bar: view.controls
    readonly property real size: view.layout.control
    readonly property real controlHeight: view.layout.controlHeight
    readonly property real dangerHeight: view.layout.dangerHeight
    readonly property real gap: 6
    readonly property real leastSpace: 8
    readonly property real fit: Math.max(0.7, Math.min(1,
        fitOf(first.naturalWidth + firstTrailing.naturalWidth + 2 * gap + leastSpace,
              first.naturalLabelWidth + firstTrailing.naturalLabelWidth),
        fitOf(second.naturalWidth + picker.naturalWidth + fullScreen.naturalWidth + 3 * gap + leastSpace,
              second.naturalLabelWidth + picker.naturalLabelWidth + fullScreen.naturalLabelWidth)))

    // The share of their size a row's labels fit in: `natural` is the row's
    // width at their full size, `labels` the labels' part of it.
    function fitOf(natural, labels) {
        return natural <= width || labels <= 0 ? 1 : (width - (natural - labels)) / labels
    }

    spacing: 8

    // One command from its face (title, tone, enabled, command).
    component Command: WorkoutButton {
        property var entry: ({})
        title: entry.title ?? ""
        Accessible.name: entry.spoken ?? title
        tone: entry.tone ?? 0
        enabled: entry.enabled ?? false
        size: root.size
        minHeight: tone === 2 ? root.dangerHeight : root.controlHeight
        scheme: root.scheme
        fit: root.fit
        onClicked: root.view.press(entry.command)
    }
    // A run of commands that lasts as long as the bar: the buttons are made
    // once for each place and take each new face as new property values, so
    // a ride that starts, pauses or ends changes their titles without
    // destroying them (a destroyed button loses the keyboard focus, and a
    // layout that still listed one read it after it was freed). Only a change
    // in the number of places adds or removes a button, inside this row of
    // its own: the layout around it sees the row, never the buttons.
    component Commands: Row {
        id: commands
        property var entries: []
        // The row's width with its labels at their full size, and theirs.
        readonly property real naturalLabelWidth: sum(button => button.naturalLabelWidth)
        readonly property real naturalWidth: sum(button => button.naturalWidth) + Math.max(0, buttons.count - 1) * spacing
        function sum(of) {
            let total = 0
            for (let i = 0; i < buttons.count; ++i) {
                const button = buttons.itemAt(i)
                total += button ? of(button) : 0
            }
            return total
        }
        spacing: root.gap
        Repeater {
            id: buttons
            model: commands.entries ? commands.entries.length : 0
            Command {
                required property int index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                entry: (commands.entries && commands.entries[index]) ?? ({})
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: root.gap
        Commands { id: first; entries: root.bar.first }
        Item { Layout.fillWidth: true; Layout.minimumWidth: root.leastSpace }
        Commands { id: firstTrailing; entries: root.bar.firstTrailing }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: root.gap
        Commands { id: second; entries: root.bar.second }
        Item { Layout.fillWidth: true; Layout.minimumWidth: root.leastSpace }
        SegmentPicker {
            id: picker
            objectName: "picker"
            options: root.bar.options
            selected: root.bar.selected
            enabled: root.bar.pickerEnabled
            accessibilityName: root.bar.pickerName
            size: root.size
            minHeight: root.controlHeight
            scheme: root.scheme
            fit: root.fit
            onPicked: (index) => root.view.pick(index)
        }
        Command { id: fullScreen; entry: root.bar.fullScreen ?? ({}) }
    }
}
