import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The trainer's fixed gear: the chainring typed or picked from the usual
// sizes, the cog, and the button that removes the gear.
ColumnLayout {
    id: field

    // { chainring, cog } or undefined; taken once, when the field is built.
    property var gear
    property int scheme: Design.scheme
    signal save(var gear)

    spacing: 4

    FixedGearFieldState {
        id: gearState
        gear: field.gear
        onSave: gear => field.save(gear)
    }
    Component.onDestruction: gearState.leave()

    RowLayout {
        spacing: 8

        Text {
            Accessible.name: text
            text: gearState.texts.title
            font: Design.text(13, Font.Medium)
            color: Design.color("ink-000", field.scheme)
        }
        Text {
            Accessible.name: text
            text: gearState.texts.chainring
            font: Design.text(13, Font.Normal)
            color: Design.color("ink-100", field.scheme)
        }
        TaldoField {
            id: chainring
            objectName: "chainring"
            Layout.preferredWidth: 56
            implicitHeight: 28
            scheme: field.scheme
            placeholderText: "—"
            text: gearState.text
            Accessible.name: gearState.texts.chainringAccessible
            onTextEdited: gearState.edit(text)
            onAccepted: gearState.returnPressed()
            onActiveFocusChanged: gearState.focusChanged(activeFocus)
        }
        ToolButton {
            Accessible.onPressAction: clicked()
            objectName: "presets"
            text: gearState.texts.presets
            font: Design.text(13, Font.Normal)
            Accessible.name: gearState.texts.presetsAccessible
            onClicked: presets.open()
            Menu {
                id: presets
                Repeater {
                    model: gearState.presets
                    MenuItem {
                        text: modelData
                        onTriggered: gearState.choosePreset(modelData)
                    }
                }
            }
        }
        Text {
            Accessible.name: text
            text: gearState.texts.cog
            font: Design.text(13, Font.Normal)
            color: Design.color("ink-100", field.scheme)
        }
        SegmentedPicker {
            objectName: "cogs"
            options: gearState.cogs
            segmentNames: gearState.cogs.map(cog => "cog-" + cog)
            currentIndex: gearState.cogs.indexOf(gearState.cog)
            accessibleName: gearState.texts.cog
            scheme: field.scheme
            onPicked: (index) => gearState.chooseCog(gearState.cogs[index])
        }
        LinkButton {
            objectName: "removeGear"
            title: gearState.texts.remove
            enabled: gearState.canRemove
            scheme: field.scheme
            Accessible.name: gearState.texts.removeAccessible
            onClicked: gearState.remove()
        }
    }
    Text {
        Accessible.name: text
        objectName: "gearMessage"
        visible: gearState.invalid
        text: gearState.texts.invalid
        font: Design.text(12, Font.Normal)
        color: Design.color("ink-200", field.scheme)
    }
}
