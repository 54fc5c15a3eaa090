import QtQuick
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// Where the ride's upload stands, its figures and actions, the discard
// confirmation and the outcome line.
Card {
    id: root

    // The screen's uploadCard map (empty until the ride is read) and whatever
    // carries its actions (the results screen): save(), retry(), exportFit(), askDiscard(),
    // cancelDiscard(), discard().
    property var card
    property var screen

    // An outcome comes after its click, at the card's foot, which can lie
    // below the window's edge (a failed FIT export in the smallest window):
    // each one told is brought into view.
    Connections {
        target: root.screen
        ignoreUnknownSignals: true
        function onTold() { Qt.callLater(root.revealOutcome) }
    }
    function revealOutcome() { ScrollIntoView.reveal(outcome) }

    ColumnLayout {
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            TaldoLabel { text: "Estado de subida"; size: 11; scheme: root.scheme }
            Item { Layout.fillWidth: true }
            Chip {
                objectName: "uploadChip"
                text: root.card.chip?.text ?? ""
                tone: root.card.chip?.tone ?? Design.Neutral
                size: 11
                scheme: root.scheme
            }
        }
        BodyText {
            visible: root.card.failure !== undefined
            text: root.card.failure !== undefined ? root.card.failure : ""
            size: 13
            ink: "villarrica"
            scheme: root.scheme
        }
        TileRow { tiles: root.card.tiles ?? []; size: 16; scheme: root.scheme }
        RowLayout {
            spacing: 12
            PrimaryButton {
                objectName: "uploadButton"
                visible: root.card.upload?.shown ?? false
                enabled: root.card.upload?.enabled ?? false
                title: "Subir a TALDO"
                scheme: root.scheme
                onClicked: root.screen.save()
            }
            SecondaryButton {
                objectName: "retryButton"
                visible: root.card.retry?.shown ?? false
                enabled: root.card.retry?.enabled ?? false
                title: "Reintentar"
                scheme: root.scheme
                onClicked: root.screen.retry()
            }
            SecondaryButton {
                objectName: "exportButton"
                enabled: root.card.exportFit?.enabled ?? false
                title: "Exportar .fit"
                scheme: root.scheme
                onClicked: root.screen.exportFit()
            }
            SecondaryButton {
                objectName: "discardButton"
                visible: root.card.discard?.shown ?? false
                enabled: root.card.discard?.enabled ?? false
                title: "Descartar"
                scheme: root.scheme
                onClicked: root.screen.askDiscard()
            }
        }
        TextLines { lines: root.card.lines ?? []; scheme: root.scheme }
        Banner {
            objectName: "discardBanner"
            visible: root.card.confirm ?? false
            text: root.card.question ?? ""
            tone: Design.Bad
            size: 14
            scheme: root.scheme
            action: ({ title: "Descartar", run: function () { root.screen.discard() } })
        }
        LinkButton {
            objectName: "cancelDiscard"
            visible: root.card.confirm ?? false
            title: "Cancelar"
            scheme: root.scheme
            onClicked: root.screen.cancelDiscard()
        }
        BodyText {
            id: outcome
            objectName: "outcome"
            visible: root.card.message !== undefined
            text: root.card.message !== undefined ? root.card.message : ""
            size: 13
            ink: root.card.messageIsError ? "villarrica" : "good"
            scheme: root.scheme
        }
    }
}
