import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Taldo.Design
import Taldo.App

// The navigation column: the brand, one row per route, the simulation chip,
// the theme toggle and the account row.
Rectangle {
    id: root

    readonly property int scheme: Design.scheme
    function token(name) { return Design.color(name, root.scheme) }

    color: token("bg-100")

    SidebarModel {
        id: sidebar
        app: AppModel
        systemScheme: Appearance.systemScheme
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 20
            Layout.bottomMargin: 24
            spacing: 10

            TaldoMark {
                size: 28
                color: root.token("ink-000")
                Accessible.name: "TALDO"
            }
            ColumnLayout {
                spacing: 2
                Text {
                    // The mark beside it says it.
                    Accessible.ignored: true
                    text: "TALDO"
                    textFormat: Text.PlainText
                    font.family: Design.display(18, Font.DemiBold).family
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.08
                    color: root.token("ink-000")
                }
                TaldoLabel {
                    text: "Zidezed"
                    size: 11
                    scheme: root.scheme
                }
            }
        }

        // A column, not a layout, of the rows the routes make: the sidebar's
        // width moves as it folds, and no layout may list what a list makes.
        Column {
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.fillWidth: true
            width: parent ? parent.width - 16 : 0
            spacing: 2

            Repeater {
                model: sidebar.routes

                T.AbstractButton {
                    id: row
                    readonly property bool selected: AppModel.route === modelData.route

                    objectName: "route-" + modelData.route
                    width: parent ? parent.width : 0
                    implicitHeight: 34
                    text: modelData.label
                    Accessible.role: Accessible.Button
                    Accessible.selected: selected
                    // A screen reader's press: Qt 6.4's button offers the action but does not act on it.
                    Accessible.onPressAction: clicked()
                    onClicked: sidebar.select(modelData.route)
                    FocusRing { shown: row.visualFocus; radius: 3; scheme: root.scheme }

                    background: Rectangle {
                        radius: 3
                        color: row.selected ? root.token("pacifico-soft") : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        TaldoIcon {
                            Layout.leftMargin: 10
                            glyph: modelData.icon
                            color: row.selected ? root.token("pacifico") : root.token("ink-100")
                        }
                        Text {
                            Layout.fillWidth: true
                            Layout.rightMargin: 10
                            text: modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Design.text(14, row.selected ? Font.DemiBold : Font.Normal)
                            color: row.selected ? root.token("ink-000") : root.token("ink-100")
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        Chip {
            objectName: "simulatedChip"
            visible: AppModel.isSimulated
            Layout.leftMargin: 16
            Layout.bottomMargin: 12
            text: "Dispositivos simulados"
            tone: Design.Accent
            size: 11
            scheme: root.scheme
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: root.token("line-100")
        }

        T.AbstractButton {
            id: themeRow
            objectName: "themeToggle"
            Layout.fillWidth: true
            implicitHeight: 36
            text: sidebar.themeText
            Accessible.onPressAction: clicked()
            onClicked: sidebar.toggleTheme()
            FocusRing { shown: themeRow.visualFocus; radius: 0; scheme: root.scheme }
            ToolTip.visible: hovered
            ToolTip.text: "Cambiar entre Obsidiana y Sal"

            contentItem: RowLayout {
                spacing: 12
                TaldoIcon {
                    Layout.leftMargin: 18
                    glyph: sidebar.themeIcon
                    color: root.token("ink-100")
                }
                Text {
                    Layout.fillWidth: true
                    Layout.rightMargin: 18
                    text: sidebar.themeText
                    textFormat: Text.PlainText
                    font: Design.text(13, Font.Normal)
                    color: root.token("ink-100")
                }
            }
        }

        T.AbstractButton {
            id: accountButton
            objectName: "account"
            Layout.fillWidth: true
            implicitHeight: accountRow.implicitHeight + 24
            text: sidebar.accountTitle
            Accessible.name: sidebar.accountTitle + ", " + sidebar.accountStatus
            Accessible.onPressAction: clicked()
            onClicked: sidebar.openAccount()
            FocusRing { shown: accountButton.visualFocus; radius: 0; scheme: root.scheme }

            contentItem: RowLayout {
                id: accountRow
                spacing: 10

                Rectangle {
                    Layout.leftMargin: 16
                    implicitWidth: 28
                    implicitHeight: 28
                    radius: 14
                    color: root.token("bg-200")
                    TaldoIcon {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        glyph: "person"
                        color: root.token("ink-100")
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.rightMargin: 16
                    spacing: 2
                    Text {
                        objectName: "accountTitle"
                        Layout.fillWidth: true
                        text: sidebar.accountTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font: Design.text(13, Font.Medium)
                        color: root.token("ink-000")
                    }
                    Text {
                        objectName: "accountStatus"
                        text: sidebar.accountStatus
                        textFormat: Text.PlainText
                        font: Design.text(11, Font.Normal)
                        color: root.token(sidebar.accountStatusToken)
                    }
                }
            }
        }
    }
}
