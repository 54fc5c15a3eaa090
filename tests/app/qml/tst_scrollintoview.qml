import QtQuick
import QtQuick.Layouts
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

// A line brought into view in the same turn as a list above it changes:
// the column that holds the list is measured with its new items, and the
// line shows whole.
Item {
    id: page
    width: 400
    height: 200

    Component {
        id: scrolled
        VerticalScrollView {
            id: view
            anchors.fill: parent
            property alias lines: list.model
            property alias outcome: outcome
            contentHeight: layout.implicitHeight
            ColumnLayout {
                id: layout
                width: view.availableWidth
                spacing: 12
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 180; color: "gray" }
                Column {
                    Layout.fillWidth: true
                    width: parent ? parent.width : 0
                    Repeater {
                        id: list
                        model: []
                        Text { required property string modelData; text: modelData; height: 30 }
                    }
                }
                Text { id: outcome; visible: false; text: "No se encontró el archivo FIT." }
            }
        }
    }

    GuardedTestCase {
        name: "ScrollIntoView"
        when: windowShown

        function test_aListChangedInTheSameTurnIsMeasured() {
            const view = createTemporaryObject(scrolled, page)
            waitForRendering(view)
            view.lines = ["Sin cuenta: la sesión queda en este equipo.", "Otra línea."]
            view.outcome.visible = true
            ScrollIntoView.reveal(view.outcome)
            // Measured as drawn, once the window has laid out what changed.
            waitForRendering(view)
            const at = view.outcome.mapToItem(view.contentItem, 0, 0, view.outcome.width, view.outcome.height)
            verify(at.y >= 0 && at.y + at.height <= view.height + 0.5,
                   "the line lies at " + at.y + ".." + (at.y + at.height) + " in a view " + view.height + " high")
            compare(Math.round(at.y + at.height), Math.round(view.height), "the view moved no further than it had to")
        }
    }
}
