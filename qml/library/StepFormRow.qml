import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The form of one workout step: kind and length, target with unit and range
// or ramp, cadence, name and notes, and the step's four row actions. It
// shows the step's roles and hands every edit to the step list model.
Rectangle {
    id: root

    // The row's roles (a delegate's `model`).
    required property var values
    required property StepListModel list
    // A step inside a repeat: its actions are the repeat's steps'.
    property bool inner: false
    property int scheme: Design.scheme
    function token(name) { return Design.color(name, root.scheme) }

    readonly property string itemId: values.itemId
    readonly property string stepId: values.stepId
    readonly property var textFont: Design.text(13, Font.Normal)
    // The height of a line of fields, on which its texts and boxes centre.
    readonly property real lineHeight: kindPicker.implicitHeight

    implicitHeight: column.implicitHeight + 20
    radius: 3
    color: token("bg-000")
    border.color: token("line-100")
    border.width: 1

    // A field that hands its text over when editing ends and then shows the
    // step's value again, the refused text included.
    component ValueField: TextField {
        id: field
        property string value
        property var commit: function (text) {}
        text: value
        font: root.textFont
        selectByMouse: true
        onEditingFinished: {
            commit(text)
            text = Qt.binding(function () { return field.value })
        }
    }
    component UnitText: Text {
        height: root.lineHeight
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        font: root.textFont
        color: root.token("ink-100")
    }

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: root.width - 20
        spacing: 8

        // Kind and length, with the row actions at the trailing edge. Each
        // line flows onto a second one when the editor is too narrow for it;
        // a field keeps its label or unit on its own line.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(lengthFlow.implicitHeight, actions.implicitHeight)
            Flow {
                id: lengthFlow
                anchors.left: parent.left
                anchors.right: actions.left
                anchors.rightMargin: 8
                spacing: 8
                ComboBox {
                    id: kindPicker
                    objectName: "kind"
                    width: 150
                    model: root.list.kindLabels
                    currentIndex: root.values.kindIndex
                    font: root.textFont
                    Accessible.name: "Tipo"
                    onActivated: index => {
                        root.list.setKind(root.itemId, root.stepId, index)
                        currentIndex = Qt.binding(function () { return root.values.kindIndex })
                    }
                }
                ValueField {
                    objectName: "duration"
                    visible: !root.values.hasDistance
                    width: 70
                    placeholderText: "10'"
                    font: Design.mono(13, Font.Normal)
                    value: root.values.durationText
                    Accessible.name: "Duración"
                    commit: text => root.list.setDurationText(root.itemId, root.stepId, text)
                }
                Row {
                    visible: !root.values.hasDistance
                    spacing: 8
                    ValueField {
                        objectName: "seconds"
                        width: 64
                        placeholderText: "s"
                        value: root.values.secondsText
                        Accessible.name: "Duración en segundos"
                        commit: text => root.list.setNumber(root.itemId, root.stepId, "seconds", text)
                    }
                    UnitText { text: "s" }
                }
                Row {
                    visible: root.values.hasDistance
                    spacing: 8
                    ValueField {
                        objectName: "meters"
                        width: 80
                        placeholderText: "Metros"
                        value: root.values.metersText
                        Accessible.name: "Metros"
                        commit: text => root.list.setNumber(root.itemId, root.stepId, "meters", text)
                    }
                    UnitText { text: "m" }
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                y: Math.max(0, (root.lineHeight - height) / 2)
                spacing: 2
                LibraryIconButton {
                    objectName: "moveUp"
                    glyph: "arrow.up"
                    label: "Subir"
                    enabled: root.values.canMoveUp
                    scheme: root.scheme
                    onClicked: root.list.act(root.itemId, root.inner ? root.stepId : "", "moveUp")
                }
                LibraryIconButton {
                    objectName: "moveDown"
                    glyph: "arrow.down"
                    label: "Bajar"
                    enabled: root.values.canMoveDown
                    scheme: root.scheme
                    onClicked: root.list.act(root.itemId, root.inner ? root.stepId : "", "moveDown")
                }
                LibraryIconButton {
                    objectName: "duplicate"
                    glyph: "plus.square.on.square"
                    label: "Duplicar"
                    enabled: root.values.canDuplicate
                    scheme: root.scheme
                    onClicked: root.list.act(root.itemId, root.inner ? root.stepId : "", "duplicate")
                }
                LibraryIconButton {
                    objectName: "delete"
                    glyph: "trash"
                    label: "Eliminar"
                    enabled: root.values.canDelete
                    scheme: root.scheme
                    onClicked: root.list.act(root.itemId, root.inner ? root.stepId : "", "delete")
                }
            }
        }

        // Target: kind, unit, range or ramp.
        Flow {
            Layout.fillWidth: true
            spacing: 8
            ComboBox {
                objectName: "target"
                width: 130
                model: root.list.targetLabels
                currentIndex: root.values.targetChoice
                font: root.textFont
                Accessible.name: "Objetivo"
                onActivated: index => {
                    root.list.setTargetChoice(root.itemId, root.stepId, index)
                    currentIndex = Qt.binding(function () { return root.values.targetChoice })
                }
            }
            ComboBox {
                objectName: "unit"
                visible: root.values.hasTarget && root.values.showUnitPicker
                width: 110
                model: root.values.unitLabels
                currentIndex: root.values.unitIndex
                font: root.textFont
                Accessible.name: "Unidad"
                onActivated: index => {
                    root.list.setUnit(root.itemId, root.stepId, index)
                    currentIndex = Qt.binding(function () { return root.values.unitIndex })
                }
            }
            Row {
                visible: root.values.hasTarget && root.values.hasRamp
                spacing: 8
                UnitText { text: "desde" }
                ValueField {
                    objectName: "rampFrom"
                    width: 60
                    placeholderText: "desde"
                    value: root.values.fromText
                    Accessible.name: "desde"
                    commit: text => root.list.setNumber(root.itemId, root.stepId, "from", text)
                }
            }
            Row {
                visible: root.values.hasTarget && root.values.hasRamp
                spacing: 8
                UnitText { text: "hasta" }
                ValueField {
                    objectName: "rampTo"
                    width: 60
                    placeholderText: "hasta"
                    value: root.values.toText
                    Accessible.name: "hasta"
                    commit: text => root.list.setNumber(root.itemId, root.stepId, "to", text)
                }
            }
            Row {
                visible: root.values.hasTarget && !root.values.hasRamp
                spacing: 8
                ValueField {
                    objectName: "targetLow"
                    width: 60
                    placeholderText: "mín."
                    value: root.values.loText
                    Accessible.name: "mín."
                    commit: text => root.list.setNumber(root.itemId, root.stepId, "lo", text)
                }
                UnitText { text: "–" }
                ValueField {
                    objectName: "targetHigh"
                    width: 60
                    placeholderText: "máx."
                    value: root.values.hiText
                    Accessible.name: "máx."
                    commit: text => root.list.setNumber(root.itemId, root.stepId, "hi", text)
                }
            }
            TaldoCheckBox {
                objectName: "ramp"
                visible: root.values.hasTarget && root.values.showRampToggle
                height: root.lineHeight
                // The line is lower than the style's padded box: the label centres
                // on the whole line, as the fields beside it do.
                verticalPadding: 0
                text: "Rampa"
                font: root.textFont
                checked: root.values.hasRamp
                onToggled: {
                    root.list.setRamp(root.itemId, root.stepId, checked)
                    checked = Qt.binding(function () { return root.values.hasRamp })
                }
            }
        }

        // Cadence, name and notes: the name and the notes share what the
        // cadence leaves of the line, or take a line of their own when that
        // is too little.
        Flow {
            id: lastLine
            Layout.fillWidth: true
            spacing: 8
            Row {
                id: cadenceGroup
                spacing: 8
                TaldoCheckBox {
                    objectName: "cadence"
                    height: root.lineHeight
                    // The line is lower than the style's padded box: the label centres
                    // on the whole line, as the fields beside it do.
                    verticalPadding: 0
                    text: "Cadencia"
                    font: root.textFont
                    checked: root.values.hasCadence
                    onToggled: {
                        root.list.setCadence(root.itemId, root.stepId, checked)
                        checked = Qt.binding(function () { return root.values.hasCadence })
                    }
                }
                ValueField {
                    objectName: "cadenceLow"
                    visible: root.values.hasCadence
                    width: 50
                    placeholderText: "mín."
                    value: root.values.cadenceLoText
                    Accessible.name: "mín."
                    commit: text => root.list.setNumber(root.itemId, root.stepId, "cadenceLo", text)
                }
                UnitText { visible: root.values.hasCadence; text: "–" }
                ValueField {
                    objectName: "cadenceHigh"
                    visible: root.values.hasCadence
                    width: 50
                    placeholderText: "máx."
                    value: root.values.cadenceHiText
                    Accessible.name: "máx."
                    commit: text => root.list.setNumber(root.itemId, root.stepId, "cadenceHi", text)
                }
                UnitText { visible: root.values.hasCadence; text: "rpm" }
            }
            Item {
                readonly property real beside: lastLine.width - cadenceGroup.width - lastLine.spacing
                width: beside >= 300 ? beside : lastLine.width
                height: nameField.height
                ValueField {
                    id: nameField
                    objectName: "name"
                    width: Math.min(180, (parent.width - 8) / 2)
                    placeholderText: "Nombre"
                    value: root.values.name
                    Accessible.name: "Nombre"
                    commit: text => root.list.setText(root.itemId, root.stepId, "name", text)
                }
                ValueField {
                    objectName: "notes"
                    x: nameField.width + 8
                    width: parent.width - x
                    placeholderText: "Notas"
                    value: root.values.notes
                    Accessible.name: "Notas"
                    commit: text => root.list.setText(root.itemId, root.stepId, "notes", text)
                }
            }
        }
    }
}
