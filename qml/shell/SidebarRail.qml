import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Taldo.Design
import Taldo.App

// The narrow column that stands for the sidebar during a ride: the mark, and
// a button that brings the sidebar back for a while.
Rectangle {
    id: root

    readonly property int scheme: Design.scheme

    color: Design.color("bg-100", scheme)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TaldoMark {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            size: 24
            color: Design.color("ink-000", root.scheme)
            Accessible.name: "TALDO"
        }

        Item { Layout.fillHeight: true }

        T.AbstractButton {
            Accessible.onPressAction: clicked()
            id: showButton
            objectName: "showSidebar"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 12
            implicitWidth: 36
            implicitHeight: 36
            Accessible.name: "Mostrar menú"
            ToolTip.visible: hovered
            ToolTip.text: "Mostrar menú"
            onClicked: AppModel.sidebarPeek = true
            FocusRing { shown: showButton.visualFocus; scheme: root.scheme }

            contentItem: Item {
                TaldoIcon {
                    anchors.centerIn: parent
                    width: 13
                    height: 13
                    glyph: "chevron.right"
                    color: Design.color("ink-100", root.scheme)
                }
            }
        }
    }
}
