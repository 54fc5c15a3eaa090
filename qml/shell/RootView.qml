import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The main window's content: a progress mark until start-up has finished,
// the login screen, or the shell (navigation column, screen, banner).
Item {
    id: root

    property bool fullScreen: false
    readonly property int scheme: Design.scheme

    RootModel {
        id: rules
        app: AppModel
    }

    Rectangle {
        anchors.fill: parent
        color: Design.color("bg-000", root.scheme)
    }

    Spinner {
        objectName: "startProgress"
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: rules.gate === "progress"
        running: visible
        scheme: root.scheme
    }

    Loader {
        objectName: "gate"
        anchors.fill: parent
        sourceComponent: rules.gate === "login" ? loginScreen : rules.gate === "shell" ? shell : null
    }

    Component {
        id: loginScreen
        LoginView {}
    }

    Component {
        id: shell

        RowLayout {
            spacing: 0

            Item {
                id: navigation
                readonly property string kind: rules.navigation(AppModel.sidebarCollapsed, root.fullScreen)

                objectName: "navigation"
                Layout.fillHeight: true
                Layout.preferredWidth: kind === "sidebar" ? 233 : kind === "rail" ? 49 : 0
                clip: true
                Behavior on Layout.preferredWidth {
                    NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
                }

                Loader {
                    width: navigation.kind === "rail" ? 48 : 232
                    height: parent.height
                    sourceComponent: navigation.kind === "sidebar" ? sidebar : navigation.kind === "rail" ? rail : null
                }
                Rectangle {
                    visible: navigation.kind !== "none"
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: Design.color("line-100", root.scheme)
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Loader {
                    objectName: "detail"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sourceComponent: screens[AppModel.route]
                }
                Banner {
                    objectName: "banner"
                    Layout.margins: 16
                    visible: AppModel.hasBanner
                    text: AppModel.bannerText
                    tone: AppModel.bannerTone
                    size: 14
                    action: rules.bannerActionTitle
                            ? { title: rules.bannerActionTitle, run: function () { AppModel.clearBanner() } }
                            : null
                }
            }
        }
    }

    Component { id: sidebar; Sidebar {} }
    Component { id: rail; SidebarRail {} }

    readonly property var screens: ({
        home: homeScreen,
        plan: planScreen,
        library: libraryScreen,
        devices: devicesScreen,
        workout: workoutScreen,
        results: resultsScreen,
        sync: syncScreen,
        settings: settingsScreen
    })
    Component { id: homeScreen; HomeView {} }
    Component { id: planScreen; PlanView {} }
    Component { id: libraryScreen; LibraryView {} }
    Component { id: devicesScreen; DevicesView {} }
    Component { id: workoutScreen; WorkoutView {} }
    Component { id: resultsScreen; ResultsView {} }
    Component { id: syncScreen; SyncView {} }
    Component { id: settingsScreen; SettingsView {} }

    Component.onCompleted: AppModel.startFromView()
}
