import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// How the platform took a QV-7 visit as a trial, and the profile refit.
Card {
    id: root

    property ResultsScreen screen
    readonly property var trial: screen.metabolicTrial

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { text: "Visita metabólica QV-7"; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            Chip { text: root.trial.countChip.text; tone: root.trial.countChip.tone; size: 11; scheme: root.scheme }
        }
        TileRow { visible: root.trial.hasTrial; tiles: root.trial.trialTiles; scheme: root.scheme }
        ChipRow { visible: root.trial.hasTrial; chips: root.trial.trialChips; scheme: root.scheme }
        TextLines {
            lines: root.trial.trialNote !== undefined ? [root.trial.trialNote] : []
            scheme: root.scheme
        }
        BodyText { visible: !root.trial.hasTrial; text: root.trial.noTrial; size: 13; ink: "ink-200"; scheme: root.scheme }
        // Sections: 0 hidden, 1 fit button, 2 preview, 3 saved.
        PrimaryButton {
            objectName: "fitButton"
            visible: root.trial.section === 1
            enabled: root.trial.enabled
            title: "Ajustar perfil"
            scheme: root.scheme
            onClicked: root.screen.previewProfile()
        }
        TaldoLabel { visible: root.trial.section >= 2; text: "Vista previa"; size: 11; scheme: root.scheme }
        // A column, not the layout, holds what the list makes: its items
        // come and go with the data. It takes the cell's width itself: a
        // layout sizing it from its items, which take its width, gives it none.
        Column {
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            visible: children.length > 1
            spacing: parent ? parent.spacing : 0
            Repeater {
                model: root.trial.section >= 2 ? root.trial.changes : []
                RowLayout {
                    required property var modelData
                    width: parent ? parent.width : 0
                    BodyText { Layout.fillWidth: false; text: modelData.label; size: 13; ink: "ink-100"; scheme: root.scheme }
                    Item { Layout.fillWidth: true }
                    Text { Accessible.name: text; text: modelData.text; font: Design.mono(12, Font.Normal); color: Design.color("ink-000", root.scheme) }
                }
            }
        }
        PrimaryButton {
            objectName: "saveProfileButton"
            visible: root.trial.section === 2
            enabled: root.trial.enabled
            title: "Guardar perfil"
            scheme: root.scheme
            onClicked: root.screen.saveProfile()
        }
        BodyText { visible: root.trial.section === 3; text: "Perfil guardado."; size: 13; ink: "good"; scheme: root.scheme }
        TextLines { lines: root.trial.problems; ink: "villarrica"; scheme: root.scheme }
    }
}
