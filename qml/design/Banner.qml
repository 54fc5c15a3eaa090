import QtQuick
import Taldo.Design
import QtQuick.Layouts

// A message strip with an optional action button. The tone colours only
// the border; the message is shown as given, never as markup.
Rectangle {
    id: root

    property string text
    property int tone: Design.Neutral
    property var action: null     // { title: "…", run: function () { … } }
    property real size: 14
    property int scheme: Design.scheme
    readonly property bool hasAction: action !== null && action !== undefined

    Layout.fillWidth: true
    implicitWidth: row.implicitWidth + 2 * Design.bannerPadding
    implicitHeight: row.implicitHeight + 2 * Design.bannerPadding
    radius: Design.controlRadius
    color: Design.color("bg-100", scheme)
    border.color: Design.bannerAccent(tone, scheme)
    border.width: Design.strokeWidth

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Design.bannerPadding
        spacing: Design.bannerSpacing

        Text {
            Accessible.name: text
            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Design.bannerFont(root.size)
            color: Design.color("ink-000", root.scheme)
        }
        SecondaryButton {
            visible: root.hasAction
            title: root.hasAction ? root.action.title : ""
            scheme: root.scheme
            onClicked: root.action.run()
        }
    }
}
