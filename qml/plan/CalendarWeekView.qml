import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Taldo.Design
import Taldo.App

// The shown week: seven day columns with the planned sessions' cards (a tap
// selects one for the detail pane), the rides without a plan and the rest
// days, under a title with paging and the week's totals when known.
//
// The columns share the width while each keeps its content whole; when the
// pane is too narrow for that (the smallest window, or a session open beside
// it), every day keeps the width its widest chip, word or date needs and the
// week scrolls sideways, bringing the selected session's day, or today, into
// view.
ColumnLayout {
    id: root

    required property PlanModel plan
    property int scheme: Design.scheme

    readonly property real daySpacing: 8
    // The narrowest a day may be with all it holds whole: the widest of the
    // days' needs, so that the columns stay even.
    readonly property real dayMinimum: {
        let widest = 0
        const days = dayRow.children
        for (let i = 0; i < days.length; ++i) {
            if (days[i].contentMinimum !== undefined)
                widest = Math.max(widest, days[i].contentMinimum)
        }
        return Math.ceil(widest)
    }
    readonly property int dayCount: week.columns.length
    // The first day of the week last brought into view: a reload of the same
    // week leaves it where the athlete scrolled it.
    property string revealedWeek: ""
    // Picks a card's session. The card goes with the week it belonged to
    // (and each time the week is made again as the session loads): the
    // keyboard goes on to its new card unless it has moved elsewhere.
    function pick(id, byKeyboard) {
        keyboardCard = byKeyboard ? id : ""
        week.select(id)
    }
    function refocus(item) {
        const focused = Window.activeFocusItem
        if (item && item.visible && !(focused && focused.visualFocus))
            item.forceActiveFocus(Qt.TabFocusReason)
    }
    // Whether the athlete has scrolled the strip since it showed this week:
    // until then the strip keeps the selected session's day, or today, in
    // view as its days grow to what their cards need.
    property bool stripMoved: false
    // The card the keyboard pressed last.
    property string keyboardCard: ""

    spacing: 10

    CalendarWeekModel {
        id: week
        plan: root.plan
    }

    FontMetrics {
        id: titleMetrics
        font: Design.text(12, Font.Medium)
    }
    FontMetrics {
        id: smallMetrics
        font: ComponentStyle.bodyFont(11)
    }
    FontMetrics {
        id: bodyMetrics
        font: ComponentStyle.bodyFont(12)
    }

    // The width of the widest word of a text, which a wrapping text needs so
    // as to break only between words.
    function widestWord(metrics, text) {
        let widest = 0
        for (const word of String(text).split(/\s+/)) {
            if (word.length > 0)
                widest = Math.max(widest, metrics.advanceWidth(word))
        }
        return Math.ceil(widest) + 1
    }

    // Brings the selected session's day, else today, into the scrolled view;
    // a week without either, or one that fits, shows from its first day.
    function reveal() {
        if (!weekScroll.scrolls) {
            weekScroll.contentX = 0
            return
        }
        const columns = week.columns
        let index = columns.findIndex(c => c.planned.some(p => p.id === root.plan.selectedId))
        if (index < 0)
            index = columns.findIndex(c => c.isToday)
        const dayWidth = dayRow.dayWidth
        if (index < 0) {
            weekScroll.contentX = 0
            return
        }
        const most = Math.max(0, weekScroll.contentWidth - weekScroll.width)
        const left = index * (dayWidth + root.daySpacing)
        const right = left + dayWidth
        if (left < weekScroll.contentX)
            weekScroll.contentX = left
        else if (right > weekScroll.contentX + weekScroll.width)
            weekScroll.contentX = Math.min(most, right - weekScroll.width)
    }
    Connections {
        target: week
        function onChanged() {
            const first = week.columns.length > 0 ? week.columns[0].day : ""
            if (first !== root.revealedWeek) {
                root.revealedWeek = first
                root.stripMoved = false
                Qt.callLater(root.reveal)
            }
        }
    }
    Connections {
        target: root.plan
        function onSelectedIdChanged() { Qt.callLater(root.reveal) }
    }

    PagingRow {
        Layout.fillWidth: true
        title: week.title
        titleName: "weekTitle"
        scheme: root.scheme
        LinkButton {
            objectName: "previousWeek"
            title: "‹ Anterior"
            scheme: root.scheme
            onClicked: week.moveWeek(-1)
        }
        LinkButton {
            objectName: "thisWeek"
            title: "Hoy"
            scheme: root.scheme
            onClicked: week.goToday()
        }
        LinkButton {
            objectName: "nextWeek"
            title: "Siguiente ›"
            scheme: root.scheme
            onClicked: week.moveWeek(1)
        }
    }

    // The totals flow onto a second line rather than past a narrow pane.
    Flow {
        id: summary
        objectName: "weekSummary"
        visible: week.summary !== undefined && week.summary !== null
        Layout.fillWidth: true
        spacing: 12
        readonly property real lineHeight: Math.max(sessions.implicitHeight, compliance.implicitHeight)
        BodyText {
            id: sessions
            height: summary.lineHeight
            verticalAlignment: Text.AlignVCenter
            text: summary.visible ? week.summary.sessions : ""
            size: 13
            scheme: root.scheme
        }
        BodyText {
            height: summary.lineHeight
            verticalAlignment: Text.AlignVCenter
            text: summary.visible ? week.summary.time : ""
            size: 13
            scheme: root.scheme
        }
        Item {
            width: compliance.implicitWidth
            height: summary.lineHeight
            Chip {
                id: compliance
                objectName: "complianceChip"
                anchors.verticalCenter: parent.verticalCenter
                text: summary.visible ? week.summary.compliance.text : ""
                tone: summary.visible ? week.summary.compliance.tone : Design.Neutral
                size: 11
                scheme: root.scheme
            }
        }
    }

    Flickable {
        id: weekScroll
        objectName: "weekScroll"
        readonly property bool scrolls: contentWidth > width + 0.5
        Layout.fillWidth: true
        Layout.preferredHeight: dayRow.height + (scrolls ? weekBar.height + 4 : 0)
        contentWidth: dayRow.width
        contentHeight: dayRow.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: scrolls
        clip: true
        onWidthChanged: Qt.callLater(root.reveal)
        // The days widen once their cards are measured, after the week
        // first showed.
        onContentWidthChanged: {
            if (!root.stripMoved)
                Qt.callLater(root.reveal)
        }
        onMovementStarted: root.stripMoved = true
        ScrollBar.horizontal: ScrollBar {
            id: weekBar
            policy: weekScroll.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            onPressedChanged: {
                if (pressed)
                    root.stripMoved = true
            }
        }

        // A row rather than a layout: a layout sized again before the next
        // frame places the days it held before the last rebuild, which are
        // gone by then, while a row forgets a day as soon as it leaves.
        Row {
            id: dayRow
            readonly property real dayWidth:
                (width - root.daySpacing * Math.max(0, root.dayCount - 1)) / Math.max(1, root.dayCount)
            width: Math.max(weekScroll.width,
                            root.dayCount * root.dayMinimum + root.daySpacing * Math.max(0, root.dayCount - 1))
            spacing: root.daySpacing

            Repeater {
                model: week.columns
                Rectangle {
                    id: column
                    required property var modelData
                    readonly property real contentMinimum: {
                        let widest = Math.max(dateMetrics.advanceWidth + 1,
                                              empty.visible ? empty.implicitWidth : 0)
                        // The cards lie in the columns of the planned and
                        // the done sessions.
                        for (const list of [plannedCards, doneCards]) {
                            const held = list.children
                            for (let i = 0; i < held.length; ++i) {
                                if (held[i].contentMinimum !== undefined)
                                    widest = Math.max(widest, held[i].contentMinimum)
                            }
                        }
                        return widest + 16
                    }
                    objectName: "day-" + modelData.day
                    width: dayRow.dayWidth
                    height: Math.max(140, cards.implicitHeight + 16)
                    radius: 8
                    clip: true
                    color: Design.color("bg-100", root.scheme)
                    border.color: Design.color(modelData.border, root.scheme)
                    border.width: 1

                    TextMetrics {
                        id: dateMetrics
                        font: date.font
                        text: date.text
                    }

                    ColumnLayout {
                        id: cards
                        x: 8
                        y: 8
                        width: column.width - 16
                        spacing: 6

                        Text {
                            Accessible.name: text
                            id: date
                            Layout.fillWidth: true
                            text: column.modelData.date
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            font: Design.mono(11, column.modelData.isToday ? Font.DemiBold : Font.Normal)
                            color: Design.color(column.modelData.dateColor, root.scheme)
                        }

                        // The cards in columns, not the day's layout: they
                        // come and go with the calendar.
                        Column {
                            id: plannedCards
                            Layout.fillWidth: true
                            width: parent ? parent.width : 0
                            visible: children.length > 1
                            spacing: parent ? parent.spacing : 0
                            Repeater {
                                model: column.modelData.planned
                                Rectangle {
                                    id: card
                                    required property var modelData
                                    readonly property real contentMinimum: 12 + Math.max(
                                        root.widestWord(titleMetrics, modelData.title),
                                        root.widestWord(smallMetrics, modelData.detail),
                                        chipList.implicitWidth,
                                        status.visible ? status.implicitWidth : 0)
                                    objectName: "card-" + modelData.id
                                    width: parent ? parent.width : 0
                                    implicitHeight: cardContent.implicitHeight + 12
                                    radius: 3
                                    clip: true
                                    color: Design.color(modelData.fill, root.scheme)

                                    // The whole card is the button.
                                    CardPress {
                                        id: cardPress
                                        objectName: "press-" + card.modelData.id
                                        name: card.modelData.spoken
                                        ringRadius: card.radius
                                        scheme: root.scheme
                                        Component.onCompleted: {
                                            if (card.modelData.id === root.keyboardCard)
                                                Qt.callLater(root.refocus, cardPress)
                                        }
                                        onClicked: root.pick(card.modelData.id, visualFocus)
                                        ColumnLayout {
                                            id: cardContent
                                            x: 6
                                            y: 6
                                            width: card.width - 12
                                            spacing: 4
                                            Text {
                                                objectName: "cardTitle"
                                                Layout.fillWidth: true
                                                text: card.modelData.title
                                                textFormat: Text.PlainText
                                                wrapMode: Text.Wrap
                                                maximumLineCount: 2
                                                elide: Text.ElideRight
                                                font: titleMetrics.font
                                                color: Design.color("ink-000", root.scheme)
                                            }
                                            BodyText {
                                                text: card.modelData.detail
                                                size: 11
                                                ink: "ink-200"
                                                scheme: root.scheme
                                            }
                                            FlowChips {
                                                id: chipList
                                                chips: card.modelData.chips
                                                scheme: root.scheme
                                            }
                                            // At its natural size, never squeezed.
                                            Chip {
                                                id: status
                                                objectName: "status-" + card.modelData.id
                                                visible: card.modelData.status !== undefined && card.modelData.status !== null
                                                Layout.minimumWidth: implicitWidth
                                                Layout.maximumWidth: implicitWidth
                                                text: visible ? card.modelData.status.text : ""
                                                tone: visible ? card.modelData.status.tone : Design.Neutral
                                                size: 11
                                                scheme: root.scheme
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        Column {
                            id: doneCards
                            Layout.fillWidth: true
                            width: parent ? parent.width : 0
                            visible: children.length > 1
                            spacing: parent ? parent.spacing : 0
                            Repeater {
                                model: column.modelData.done
                                Rectangle {
                                    id: doneCard
                                    required property var modelData
                                    readonly property real contentMinimum: 12 + Math.max(
                                        root.widestWord(bodyMetrics, modelData.title),
                                        root.widestWord(smallMetrics, modelData.detail))
                                    width: parent ? parent.width : 0
                                    implicitHeight: doneContent.implicitHeight + 12
                                    radius: 3
                                    color: "transparent"
                                    border.color: Design.color("line-100", root.scheme)
                                    border.width: 1
                                    ColumnLayout {
                                        id: doneContent
                                        x: 6
                                        y: 6
                                        width: doneCard.width - 12
                                        spacing: 2
                                        BodyText {
                                            text: doneCard.modelData.title
                                            size: 12
                                            scheme: root.scheme
                                        }
                                        BodyText {
                                            text: doneCard.modelData.detail
                                            size: 11
                                            ink: "ink-200"
                                            scheme: root.scheme
                                        }
                                    }
                                }
                            }
                        }

                        BodyText {
                            id: empty
                            visible: column.modelData.empty !== ""
                            text: column.modelData.empty
                            size: 12
                            ink: "ink-200"
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            scheme: root.scheme
                        }
                    }
                }
            }
        }
    }
}
