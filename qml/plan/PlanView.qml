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

        // The title, the tabs and, at the trailing edge, the calendar's
        // freshness and "Actualizar", which go onto a second line when the
        // window is too narrow for them beside the tabs. Anchored rather
        // than laid out, so that the height of that second line reaches
        // the column.
        Item {
            id: header
            Layout.fillWidth: true
            readonly property real rowHeight: Math.max(heading.implicitHeight, tabs.implicitHeight)
            implicitHeight: Math.max(rowHeight, tools.implicitHeight)

            TaldoHeading {
                id: heading
                y: (header.rowHeight - height) / 2
                text: "Plan"
                size: 32
                scheme: root.scheme
            }
            SegmentedPicker {
                id: tabs
                objectName: "planTabs"
                x: heading.width + 16
                y: (header.rowHeight - height) / 2
                width: 240
                options: ["Calendario", "Tests"]
                segmentNames: ["tabCalendar", "tabTests"]
                // Only a choice of the athlete stores a tab: an unknown stored
                // text stays, with no segment selected.
                currentIndex: screen.tabIndex
                scheme: root.scheme
                onPicked: (index) => screen.chooseTab(index)
            }
            // Laid out from the trailing edge: its first child is the rightmost.
            Flow {
                id: tools
                anchors.left: tabs.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                y: Math.max(0, (header.rowHeight - implicitHeight) / 2)
                layoutDirection: Qt.RightToLeft
                spacing: 16
                readonly property real lineHeight: Math.max(freshness.implicitHeight, refresh.implicitHeight)
                Item {
                    visible: screen.showsCalendarTools
                    width: refresh.implicitWidth
                    height: tools.lineHeight
                    LinkButton {
                        id: refresh
                        objectName: "refresh"
                        anchors.verticalCenter: parent.verticalCenter
                        title: "Actualizar"
                        enabled: screen.canRefresh
                        scheme: root.scheme
                        onClicked: screen.refresh(true)
                    }
                }
                Item {
                    visible: screen.showsCalendarTools && screen.plan.isLoading
                    width: 16
                    height: tools.lineHeight
                    Spinner {
                        objectName: "planLoading"
                        anchors.centerIn: parent
                        running: visible
                        scheme: root.scheme
                    }
                }
                FreshnessChip {
                    id: freshness
                    objectName: "freshness"
                    visible: screen.showsCalendarTools
                    height: tools.lineHeight
                    fetchedAt: screen.fetchedAt
                    scheme: root.scheme
                }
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

            VerticalScrollView {
                id: calendarScroll
                objectName: "calendarScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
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

            // The pane's cell, which the layout sees instead of the panes
            // made and dropped in it.
            Item {
                visible: screen.selectedItemId !== ""
                Layout.fillWidth: false
                Layout.preferredWidth: 380
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                Repeater {
                    // One pane per selected session: another selection builds a
                    // new pane, whose load starts afresh.
                    model: screen.selectedItemId === "" ? [] : [screen.selectedItemId]
                    SessionDetailView {
                        required property string modelData
                        objectName: "detail-" + modelData
                        anchors.fill: parent
                        plan: screen.plan
                        itemId: modelData
                        scheme: root.scheme
                    }
                }
            }
        }
    }
}
