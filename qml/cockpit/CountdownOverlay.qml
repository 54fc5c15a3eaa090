import QtQuick
import Taldo.Design
import Taldo.App

// The card over the cockpit at step changes. It enters and leaves scaling
// from 0.9 with its opacity, or fading only when motion is reduced, and it
// never takes clicks.
Item {
    id: root

    property var face             // countdownOverlay
    property bool reduceMotion: ReduceMotion.on
    readonly property bool showing: face.shown

    enabled: false                // clicks reach the cockpit beneath
    clip: true
    // The last countdown shown, kept while the card fades out.
    property var shownFace: null
    onFaceChanged: if (face && face.shown) shownFace = face
    Component.onCompleted: if (face && face.shown) shownFace = face

    Rectangle {
        id: layer
        objectName: "overlayLayer"
        anchors.fill: parent
        radius: 8
        color: root.shownFace ? root.shownFace.dim : "transparent"
        visible: opacity > 0
        opacity: root.showing ? 1 : 0
        scale: root.showing || root.reduceMotion ? 1 : 0.9
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        Behavior on scale {
            enabled: !root.reduceMotion
            NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
        }

        Column {
            id: card
            objectName: "overlayCard"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12
            Text {
                Accessible.name: text
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.shownFace ? root.shownFace.first : ""
                font: root.shownFace ? root.shownFace.firstFont : Qt.font({ pixelSize: 12 })
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: font.pixelSize > 0 ? font.pixelSize / 2 : 8
                maximumLineCount: 1
                // A step's name too long even at half the size gives way
                // at its end instead of running off both edges.
                elide: Text.ElideRight
                color: root.shownFace ? root.shownFace.ink : "transparent"
            }
            Text {
                Accessible.name: text
                visible: text.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.shownFace ? root.shownFace.second : ""
                font: root.shownFace ? root.shownFace.secondFont : Qt.font({ pixelSize: 12 })
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: font.pixelSize > 0 ? font.pixelSize / 2 : 8
                maximumLineCount: 1
                elide: Text.ElideRight
                color: root.shownFace ? root.shownFace.ink : "transparent"
            }
        }
    }
}
