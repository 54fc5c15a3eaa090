import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// "Ajustes de entrenamiento": every change applies at once.
ColumnLayout {
    id: root

    property var view              // WorkoutViewState
    property int scheme: Design.scheme

    spacing: 14
    width: 380

    RideSettingsSheetState { id: sheet; view: root.view }

    component Caption: Text {
        textFormat: Text.PlainText
        font: Design.text(13, Font.Normal)
        color: Design.color("ink-000", root.scheme)
    }
    component Note: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Design.text(12, Font.Normal)
        color: Design.color("ink-200", root.scheme)
    }
    component Toggle: Switch {
        id: toggle
        font: Design.text(13, Font.Normal)
        contentItem: Text {
            leftPadding: toggle.indicator.width + toggle.spacing
            text: toggle.text
            textFormat: Text.PlainText
            font: toggle.font
            color: Design.color("ink-000", root.scheme)
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
        FocusRing {
            parent: toggle.indicator
            shown: toggle.visualFocus
            outset: Design.focusRingOutset
            scheme: root.scheme
        }
    }
    component Choice: ColumnLayout {
        property alias caption: caption.text
        property alias model: box.model
        property alias currentIndex: box.currentIndex
        signal chosen(int index)
        Layout.fillWidth: true
        spacing: 4
        Caption { id: caption }
        ComboBox {
            id: box
            Layout.fillWidth: true
            // Named by its caption; the choice is read as its description.
            Accessible.name: caption.text
            Accessible.description: displayText
            font: Design.text(13, Font.Normal)
            onActivated: (index) => parent.chosen(index)
            FocusRing { shown: box.visualFocus; radius: 2; scheme: root.scheme }
        }
    }

    Item { Layout.preferredHeight: 6 }
    TaldoLabel { Layout.leftMargin: 20; text: "Ajustes de entrenamiento"; size: 11; scheme: root.scheme }
    ColumnLayout {
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.bottomMargin: 20
        Layout.fillWidth: true
        spacing: 14

        Choice {
            objectName: "powerSource"
            caption: "Fuente de potencia"
            model: sheet.powerSources
            currentIndex: sheet.powerSource
            onChosen: (index) => sheet.powerSource = index
        }
        Toggle {
            objectName: "powerMatch"
            Layout.fillWidth: true
            visible: sheet.powerMatchShown
            text: sheet.powerMatchLabel
            checked: sheet.powerMatch
            onToggled: sheet.powerMatch = checked
        }
        Note { visible: sheet.powerMatchShown; text: sheet.powerMatchNote }
        Toggle {
            objectName: "audio"
            text: "Sonido"
            checked: sheet.audio
            onToggled: sheet.audio = checked
        }
        RoomTempField {
            value: sheet.roomTemp
            committer: sheet
            scheme: root.scheme
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Design.color("line-100", root.scheme) }
        Choice {
            caption: "Política de pausa"
            model: sheet.pausePolicies
            currentIndex: sheet.pausePolicy
            onChosen: (index) => sheet.pausePolicy = index
        }
        Choice {
            caption: "Ante una caída del sensor"
            model: sheet.dropPolicies
            currentIndex: sheet.dropPolicy
            onChosen: (index) => sheet.dropPolicy = index
        }
        Choice {
            caption: "Esfuerzos máximos"
            model: sheet.maxEffortModes
            currentIndex: sheet.maxEffortMode
            onChosen: (index) => sheet.maxEffortMode = index
        }
        RowLayout {
            spacing: 8
            Caption { objectName: "valueLabel"; text: sheet.valueLabel; Layout.fillWidth: true; elide: Text.ElideRight }
            SecondaryButton {
                title: "−"
                Accessible.name: "Reducir: Esfuerzos máximos"
                scheme: root.scheme
                onClicked: sheet.stepMaxEffort(-1)
            }
            SecondaryButton {
                title: "+"
                Accessible.name: "Aumentar: Esfuerzos máximos"
                scheme: root.scheme
                onClicked: sheet.stepMaxEffort(1)
            }
        }
        Note { text: sheet.closingNote }
    }
}
