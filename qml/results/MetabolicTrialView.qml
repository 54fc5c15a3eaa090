import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// How the platform took a QV-7 visit as a trial, and the profile refit.
Card {
    id: root

    property ResultsScreen screen
    readonly property var data: screen.metabolicTrial

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { text: "Visita metabólica QV-7"; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            Chip { text: root.data.countChip.text; tone: root.data.countChip.tone; size: 11; scheme: root.scheme }
        }
        TileRow { visible: root.data.hasTrial; tiles: root.data.trialTiles; scheme: root.scheme }
        ChipRow { visible: root.data.hasTrial; chips: root.data.trialChips; scheme: root.scheme }
        TextLines {
            lines: root.data.trialNote !== undefined ? [root.data.trialNote] : []
            scheme: root.scheme
        }
        BodyText { visible: !root.data.hasTrial; text: root.data.noTrial; size: 13; ink: "ink-200"; scheme: root.scheme }
        // Sections: 0 hidden, 1 fit button, 2 preview, 3 saved.
        PrimaryButton {
            objectName: "fitButton"
            visible: root.data.section === 1
            enabled: root.data.enabled
            title: "Ajustar perfil"
            scheme: root.scheme
            onClicked: root.screen.previewProfile()
        }
        TaldoLabel { visible: root.data.section >= 2; text: "Vista previa"; size: 11; scheme: root.scheme }
        Repeater {
            model: root.data.section >= 2 ? root.data.changes : []
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                BodyText { Layout.fillWidth: false; text: modelData.label; size: 13; ink: "ink-100"; scheme: root.scheme }
                Item { Layout.fillWidth: true }
                Text { text: modelData.text; font: Design.mono(12, Font.Normal); color: Design.color("ink-000", root.scheme) }
            }
        }
        PrimaryButton {
            objectName: "saveProfileButton"
            visible: root.data.section === 2
            enabled: root.data.enabled
            title: "Guardar perfil"
            scheme: root.scheme
            onClicked: root.screen.saveProfile()
        }
        BodyText { visible: root.data.section === 3; text: "Perfil guardado."; size: 13; ink: "good"; scheme: root.scheme }
        TextLines { lines: root.data.problems; ink: "villarrica"; scheme: root.scheme }
    }
}
