import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The steps mode of the workout editor: the validator's message, one form
// per plain step, a bordered group per repeat, and the buttons that add a
// step or a repeat.
ColumnLayout {
    id: root

    required property WorkoutDraft draft
    property int scheme: Design.scheme
    function token(name) { return Design.color(name, root.scheme) }

    spacing: 8

    StepListModel {
        id: steps
        draft: root.draft
    }

    RowLayout {
        objectName: "stepsError"
        Layout.fillWidth: true
        visible: steps.errorText.length > 0
        spacing: 6
        TaldoIcon {
            width: 14
            height: 14
            glyph: "exclamationmark.triangle"
            color: root.token("villarrica")
        }
        Text {
            Accessible.name: text
            Layout.fillWidth: true
            text: steps.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.text(13, Font.Normal)
            color: root.token("villarrica")
        }
    }

    // The forms in a column, not the editor's layout: steps come and go as
    // the athlete adds and removes them, and a layout that still listed a
    // form the list had dropped read it after it was freed.
    Column {
        Layout.fillWidth: true
        width: parent ? parent.width : 0
        visible: stepForms.count > 0
        spacing: root.spacing
        Repeater {
            id: stepForms
            model: steps
            delegate: Loader {
                id: row
                required property var model
                required property bool isRepeat
                width: parent ? parent.width : 0
                sourceComponent: isRepeat ? repeatGroup : plainStep

                Component {
                    id: plainStep
                    StepFormRow {
                        values: row.model
                        list: steps
                        scheme: root.scheme
                    }
                }
                Component {
                    id: repeatGroup
                    RepeatGroup {
                        values: row.model
                    }
                }
            }
        }
    }

    RowLayout {
        spacing: 8
        SecondaryButton {
            objectName: "addStep"
            title: "Añadir paso"
            scheme: root.scheme
            onClicked: steps.addStep()
        }
        SecondaryButton {
            objectName: "addRepeat"
            title: "Añadir repetición"
            scheme: root.scheme
            onClicked: steps.addRepeat()
        }
    }

    // A repeat: its count, its group actions and the forms of its steps.
    component RepeatGroup: Rectangle {
        id: group
        required property var values
        readonly property string itemId: values.itemId

        objectName: "repeat"
        implicitHeight: groupColumn.implicitHeight + 20
        color: "transparent"
        radius: 3
        border.color: root.token("pacifico")
        border.width: 1

        ColumnLayout {
            id: groupColumn
            x: 10
            y: 10
            width: group.width - 20
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Accessible.name: text
                    text: "Repetir"
                    textFormat: Text.PlainText
                    font: Design.text(13, Font.DemiBold)
                    color: root.token("ink-000")
                }
                TextField {
                    id: count
                    objectName: "count"
                    Layout.preferredWidth: 50
                    placeholderText: "veces"
                    text: group.values.timesText
                    font: Design.text(13, Font.Normal)
                    selectByMouse: true
                    Accessible.name: "veces"
                    onEditingFinished: {
                        steps.setCountText(group.itemId, text)
                        text = Qt.binding(function () { return group.values.timesText })
                    }
                }
                SpinBox {
                    objectName: "stepper"
                    from: 1
                    to: 100
                    stepSize: 1
                    value: group.values.times
                    editable: false
                    Accessible.name: "veces"
                    contentItem: Item { implicitWidth: 0 }
                    onValueModified: {
                        steps.setCount(group.itemId, value)
                        value = Qt.binding(function () { return group.values.times })
                    }
                }
                Text {
                    Accessible.name: text
                    text: "veces"
                    textFormat: Text.PlainText
                    font: Design.text(13, Font.Normal)
                    color: root.token("ink-000")
                }
                Item { Layout.fillWidth: true }
                RowLayout {
                    spacing: 2
                    LibraryIconButton {
                        objectName: "groupMoveUp"
                        glyph: "arrow.up"
                        label: "Subir"
                        enabled: group.values.canMoveUp
                        scheme: root.scheme
                        onClicked: steps.act(group.itemId, "", "moveUp")
                    }
                    LibraryIconButton {
                        objectName: "groupMoveDown"
                        glyph: "arrow.down"
                        label: "Bajar"
                        enabled: group.values.canMoveDown
                        scheme: root.scheme
                        onClicked: steps.act(group.itemId, "", "moveDown")
                    }
                    LibraryIconButton {
                        objectName: "groupDuplicate"
                        glyph: "plus.square.on.square"
                        label: "Duplicar"
                        enabled: group.values.canDuplicate
                        scheme: root.scheme
                        onClicked: steps.act(group.itemId, "", "duplicate")
                    }
                    LibraryIconButton {
                        objectName: "groupDelete"
                        glyph: "trash"
                        label: "Eliminar"
                        enabled: group.values.canDelete
                        scheme: root.scheme
                        onClicked: steps.act(group.itemId, "", "delete")
                    }
                }
            }

            Column {
                Layout.fillWidth: true
                width: parent ? parent.width : 0
                visible: innerForms.count > 0
                spacing: groupColumn.spacing
                Repeater {
                    id: innerForms
                    model: group.values.inner
                    delegate: StepFormRow {
                        required property var model
                        width: parent ? parent.width : 0
                        values: model
                        list: steps
                        inner: true
                        scheme: root.scheme
                    }
                }
            }

            LinkButton {
                objectName: "addInnerStep"
                title: "Añadir paso a la repetición"
                scheme: root.scheme
                onClicked: steps.addStepToRepeat(group.itemId)
            }
        }
    }
}
