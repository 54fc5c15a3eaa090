import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The plan screen: its title, the calendar and tests tabs, and on the
// calendar tab the week and the month beside the selected session's detail,
// with the data's freshness and "Actualizar".
Item {
    id: root

    property int scheme: Design.scheme
    readonly property alias screen: screen

    PlanScreenModel {
        id: screen
        app: AppModel
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            TaldoHeading {
                text: "Plan"
                size: 32
                scheme: root.scheme
            }
            SegmentedPicker {
                objectName: "planTabs"
                Layout.preferredWidth: 240
                options: ["Calendario", "Tests"]
                segmentNames: ["tabCalendar", "tabTests"]
                // Only a choice of the athlete stores a tab: an unknown stored
                // text stays, with no segment selected.
                currentIndex: screen.tabIndex
                scheme: root.scheme
                onPicked: (index) => screen.chooseTab(index)
            }
            Item { Layout.fillWidth: true }
            FreshnessChip {
                objectName: "freshness"
                visible: screen.showsCalendarTools
                fetchedAt: screen.fetchedAt
                scheme: root.scheme
            }
            BusyIndicator {
                objectName: "planLoading"
                visible: screen.showsCalendarTools && screen.plan.isLoading
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            LinkButton {
                objectName: "refresh"
                visible: screen.showsCalendarTools
                title: "Actualizar"
                enabled: screen.canRefresh
                scheme: root.scheme
                onClicked: screen.refresh(true)
            }
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: screen.showsTests
            visible: active
            sourceComponent: TestsView {}
        }

        RowLayout {
            objectName: "calendarContent"
            visible: !screen.showsTests
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16

            ScrollView {
                id: calendarScroll
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                clip: true

                ColumnLayout {
                    // Clear of the scroll bar, which is always shown.
                    width: calendarScroll.availableWidth - 12
                    spacing: 20
                    CalendarWeekView {
                        Layout.fillWidth: true
                        plan: screen.plan
                        scheme: root.scheme
                    }
                    CalendarMonthView {
                        Layout.fillWidth: true
                        plan: screen.plan
                        scheme: root.scheme
                        onMonthChange: screen.refresh(false)
                    }
                    BodyText {
                        objectName: "planProblem"
                        visible: screen.plan.problem !== ""
                        text: screen.plan.problem
                        size: 13
                        ink: "villarrica"
                        scheme: root.scheme
                    }
                }
            }

            Repeater {
                // One pane per selected session: another selection builds a
                // new pane, whose load starts afresh.
                model: screen.selectedItemId === "" ? [] : [screen.selectedItemId]
                SessionDetailView {
                    required property string modelData
                    objectName: "detail-" + modelData
                    Layout.fillWidth: false
                    Layout.preferredWidth: 380
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignTop
                    plan: screen.plan
                    itemId: modelData
                    scheme: root.scheme
                }
            }
        }
    }
}
