import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// What to ride, while no ride is attached: the unfinished ride first, then
// the free ride and today's downloaded sessions.
VerticalScrollView {
    id: root

    property alias setup: state_
    property int scheme: Design.scheme

    // The page's 32-point margin above and below its column is scrolled too.
    contentHeight: page.implicitHeight + 64
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    WorkoutSetupState { id: state_; app: AppModel; session: SessionModel }

    ColumnLayout {
        id: page
        x: 32
        y: 32
        width: Math.min(root.availableWidth - 64, 720)
        spacing: 20

        TaldoHeading { text: "Entrenar"; size: 26; scheme: root.scheme }
        Banner {
            objectName: "error"
            visible: state_.errorShown
            text: state_.errorText
            tone: Design.Bad
            size: 14
            scheme: root.scheme
        }
        RecoveryCard {
            objectName: "recovery"
            visible: state_.hasRecovered
            Layout.fillWidth: true
            setup: state_
            scheme: root.scheme
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            TaldoLabel { text: "Sesión libre"; size: 11; scheme: root.scheme }
            Card {
                scheme: root.scheme
                RowLayout {
                    width: parent.width
                    spacing: 16
                    ColumnLayout {
                        spacing: 4
                        Text {
                            Accessible.name: text
                            text: "Libre"
                            textFormat: Text.PlainText
                            font: Design.text(16, Font.DemiBold)
                            color: Design.color("ink-000", root.scheme)
                        }
                        Text {
                            Accessible.name: text
                            text: "Sin pasos: elige el modo y pedalea a tu ritmo."
                            textFormat: Text.PlainText
                            font: Design.text(13, Font.Normal)
                            color: Design.color("ink-100", root.scheme)
                        }
                    }
                    Item { Layout.fillWidth: true }
                    PrimaryButton {
                        objectName: "startFree"
                        title: "Entrenar"
                        enabled: state_.canStart
                        scheme: root.scheme
                        onClicked: state_.startFree()
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            TaldoLabel { text: "Hoy"; size: 11; scheme: root.scheme }
            Card {
                visible: state_.todayNoteShown
                scheme: root.scheme
                Text {
                    Accessible.name: text
                    objectName: "todayNote"
                    text: state_.todayNote
                    textFormat: Text.PlainText
                    font: Design.text(14, Font.Normal)
                    color: Design.color("ink-100", root.scheme)
                }
            }
            // A column, not the layout, holds what the list makes: its items
            // come and go with the data. It takes the cell's width itself: a
            // layout sizing it from its items, which take its width, gives it none.
            Column {
                Layout.fillWidth: true
                width: parent ? parent.width : 0
                visible: children.length > 1
                spacing: parent ? parent.spacing : 0
                Repeater {
                    model: state_.sessions
                    Card {
                        width: parent ? parent.width : 0
                        required property var modelData
                        required property int index
                        scheme: root.scheme
                        RowLayout {
                            width: parent.width
                            spacing: 16
                            ColumnLayout {
                                spacing: 4
                                Text {
                                    Accessible.name: text
                                    text: modelData.title
                                    textFormat: Text.PlainText
                                    font: Design.text(16, Font.DemiBold)
                                    color: Design.color("ink-000", root.scheme)
                                }
                                Text {
                                    Accessible.name: text
                                    text: modelData.summary
                                    textFormat: Text.PlainText
                                    font: modelData.mono ? Design.mono(12, Font.Normal) : Design.text(13, Font.Normal)
                                    color: Design.color(modelData.ink, root.scheme)
                                }
                            }
                            Item { Layout.fillWidth: true }
                            PrimaryButton {
                                visible: modelData.startShown
                                title: "Entrenar"
                                enabled: state_.canStart
                                scheme: root.scheme
                                onClicked: state_.startSession(index)
                            }
                        }
                    }
                }
            }
            LinkButton {
                objectName: "showPlan"
                title: "Ver el plan"
                enabled: state_.planEnabled
                scheme: root.scheme
                onClicked: state_.showPlan()
            }
        }
    }
}
