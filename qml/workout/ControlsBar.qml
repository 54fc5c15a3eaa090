import QtQuick
import QtQuick.Layouts
import Taldo.Design

// The ride's commands in two rows, from the ride screen's control faces.
ColumnLayout {
    id: root

    property var view              // WorkoutViewState
    property int scheme: Design.scheme
    readonly property var bar: view.controls
    readonly property real size: view.layout.control
    readonly property real controlHeight: view.layout.controlHeight
    readonly property real dangerHeight: view.layout.dangerHeight

    spacing: 8

    // One command from its face (title, tone, enabled, command).
    component Command: WorkoutButton {
        property var entry: ({})
        title: entry.title ?? ""
        tone: entry.tone ?? 0
        enabled: entry.enabled ?? false
        size: root.size
        minHeight: tone === 2 ? root.dangerHeight : root.controlHeight
        scheme: root.scheme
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
        spacing: 6
        Repeater {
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
        spacing: 6
        Commands { entries: root.bar.first }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Commands { entries: root.bar.firstTrailing }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Commands { entries: root.bar.second }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        SegmentPicker {
            objectName: "picker"
            options: root.bar.options
            selected: root.bar.selected
            enabled: root.bar.pickerEnabled
            accessibilityName: root.bar.pickerName
            size: root.size
            minHeight: root.controlHeight
            scheme: root.scheme
            onPicked: (index) => root.view.pick(index)
        }
        Command { entry: root.bar.fullScreen ?? ({}) }
    }
}
