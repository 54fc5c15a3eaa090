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

    component Command: WorkoutButton {
        required property var modelData
        title: modelData.title
        tone: modelData.tone
        enabled: modelData.enabled
        size: root.size
        minHeight: modelData.tone === 2 ? root.dangerHeight : root.controlHeight
        scheme: root.scheme
        onClicked: root.view.press(modelData.command)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Repeater { model: root.bar.first; Command {} }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Repeater { model: root.bar.firstTrailing; Command {} }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Repeater { model: root.bar.second; Command {} }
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
        Command { modelData: root.bar.fullScreen }
    }
}
