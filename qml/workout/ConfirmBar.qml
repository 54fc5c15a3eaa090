import QtQuick
import QtQuick.Layouts
import Taldo.Design

// The inline question before a ride ends, framed in the warning colour.
// The ride screen hands it the keyboard when it opens: its first answer
// that can be pressed takes the focus, and so does the discard question's
// when it replaces the finish question; the answers stand together in the
// Tab order, and each tells the screen reader the question it answers.
Rectangle {
    id: root

    property var view              // WorkoutViewState
    property int scheme: Design.scheme
    readonly property var bar: view.confirmBar
    readonly property string question: bar.question || ""
    // Whether the keyboard's focus shows its ring (not after a click).
    property bool ringShown: true

    // Focuses the first answer that can be pressed.
    function focusFirstAnswer() {
        for (let i = 0; i < answerButtons.count; ++i) {
            const answer = answerButtons.itemAt(i)
            if (answer && answer.enabled) {
                answer.forceActiveFocus(root.ringShown ? Qt.TabFocusReason : Qt.OtherFocusReason)
                return
            }
        }
    }
    // The discard question replaces the finish question's answers with its
    // own: the keyboard moves to them once they are made.
    onQuestionChanged: Qt.callLater(root.focusFirstAnswer)

    implicitHeight: row.implicitHeight + 20
    radius: 3
    color: Design.color("bg-200", scheme)
    border.width: 1
    border.color: Design.color("atacama", scheme)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Text {
            objectName: "question"
            text: root.question
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.question
            textFormat: Text.PlainText
            font: Design.text(root.view.layout.label, Font.DemiBold)
            color: Design.color("ink-000", root.scheme)
        }
        Item { Layout.fillWidth: true }
        // The answers are made once for each place and take each new face
        // as new property values (the ride finishing disables them), inside
        // a row of their own: a button the layout still listed is never
        // destroyed under it.
        Row {
            id: answers
            readonly property var buttons: root.bar.buttons || []
            spacing: row.spacing
            Repeater {
                id: answerButtons
                model: answers.buttons.length
                WorkoutButton {
                    required property int index
                    readonly property var entry: answers.buttons[index] ?? ({})
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    title: entry.title ?? ""
                    tone: entry.tone ?? 0
                    enabled: entry.enabled ?? false
                    size: root.view.layout.control
                    minHeight: tone === 2 ? root.view.layout.dangerHeight : root.view.layout.controlHeight
                    scheme: root.scheme
                    Accessible.description: root.question
                    onClicked: root.view.confirmPress(entry.command)
                }
            }
        }
    }
}
