import QtQuick
import QtQuick.Controls
import QtTest
import "../../support/qml"
import Taldo.Design

// The layout walk as the Quick tests reach it: small screens of 300 x 200,
// each whole or with one fault, and the line the walk gives for it.
Item {
    id: page
    width: 600
    height: 400

    readonly property string longText: "Bloques de umbral progresivos con cadencia variable y sprints finales"

    Component {
        id: whole
        Item {
            width: 300
            height: 200
            Card {
                width: 280
                Column {
                    spacing: 8
                    Chip { text: "sin conexión" }
                    Button { text: "Guardar" }
                    Text {
                        width: 240
                        text: page.longText
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        width: 80
                        text: page.longText
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
    Component {
        id: outside
        Item {
            width: 300
            height: 200
            Button { x: 240; width: 100; text: "Guardar" }
        }
    }
    Component {
        id: clipped
        Item {
            width: 300
            height: 200
            Item {
                width: 100
                height: 100
                clip: true
                Button { x: 40; width: 100; text: "Guardar" }
            }
        }
    }
    Component {
        id: covered
        Item {
            width: 300
            height: 200
            Button { width: 100; text: "Guardar" }
            Button { x: 50; width: 100; text: "Borrar" }
        }
    }
    Component {
        id: spilling
        Item {
            width: 300
            height: 200
            Text { width: 60; text: "Sincronización" }
        }
    }
    Component {
        id: brokenWord
        Item {
            width: 300
            height: 200
            Text { width: 60; text: "Sincronización"; wrapMode: Text.Wrap }
        }
    }
    Component {
        id: overTheCard
        Item {
            width: 300
            height: 200
            Card {
                width: 200
                Button { x: 120; width: 100; text: "Guardar" }
            }
        }
    }
    Component {
        id: narrowChip
        Item {
            width: 300
            height: 200
            Chip { width: 40; text: "sin conexión" }
        }
    }
    Component {
        id: hiddenLines
        Item {
            width: 300
            height: 200
            TextEdit { width: 150; height: 40; text: page.longText; wrapMode: TextEdit.Wrap }
        }
    }
    Component {
        id: scrolledLines
        Item {
            width: 300
            height: 200
            Flickable {
                width: 150
                height: 40
                contentWidth: width
                contentHeight: edit.contentHeight
                clip: true
                TextEdit { id: edit; width: 150; height: 40; text: page.longText; wrapMode: TextEdit.Wrap }
            }
        }
    }

    Component {
        id: underAnArea
        Item {
            width: 300
            height: 200
            property int clicks: 0
            Button { width: 100; text: "Guardar"; onClicked: parent.clicks++ }
            // Drawn nothing, it takes every press over the button.
            MouseArea { width: 100; height: 20; y: 10; objectName: "catcher"; enabled: true }
        }
    }
    Component {
        id: lastRowOfAScrollView
        Item {
            width: 300
            height: 200
            property int clicks: 0
            ScrollView {
                width: 200
                height: 100
                contentWidth: availableWidth
                clip: true
                Column {
                    spacing: 8
                    Repeater {
                        model: 5
                        Button { text: "Paso " + (index + 1); onClicked: clicks++ }
                    }
                }
            }
        }
    }

    // Rows that take presses through a tap handler, the second one under an
    // area drawn nothing; and the last of a list's rows, which the walk
    // scrolls to.
    Component {
        id: tapRowUnderAnArea
        Item {
            width: 300
            height: 200
            property int clicks: 0
            Rectangle {
                objectName: "freeRow"
                width: 200
                height: 30
                TapHandler { onTapped: clicks++ }
            }
            Rectangle {
                objectName: "coveredRow"
                y: 40
                width: 200
                height: 30
                TapHandler { onTapped: clicks++ }
            }
            MouseArea { y: 40; width: 200; height: 30; objectName: "catcher" }
        }
    }
    Component {
        id: tapRowsInAScrollView
        Item {
            width: 300
            height: 200
            property int clicks: 0
            ScrollView {
                width: 200
                height: 100
                contentWidth: availableWidth
                clip: true
                Column {
                    spacing: 8
                    Repeater {
                        model: 5
                        Rectangle {
                            width: 180
                            height: 30
                            TapHandler { onTapped: clicks++ }
                        }
                    }
                }
            }
        }
    }

    GuardedTestCase {
        name: "LayoutCheck"
        when: windowShown

        function test_faults_data() {
            return [
                { tag: "whole", scene: whole, fault: "" },
                { tag: "outside", scene: outside, fault: "Button “Guardar”: lies outside its screen" },
                { tag: "clipped", scene: clipped, fault: "Button “Guardar”: is cut by Item" },
                { tag: "covered", scene: covered, fault: "Button “Guardar”: overlaps Button “Borrar”" },
                { tag: "spilling", scene: spilling, fault: "Text “Sincronización”: spills out of its box" },
                { tag: "brokenWord", scene: brokenWord,
                  fault: "Text “Sincronización”: breaks “Sincronización” between lines" },
                { tag: "overTheCard", scene: overTheCard,
                  fault: "Button “Guardar”: spills over the edge of its card Card" },
                { tag: "narrowChip", scene: narrowChip, fault: "Text#chipText “SIN CONEXIÓN”: is cut" },
                { tag: "hiddenLines", scene: hiddenLines, fault: "…”: hides lines it cannot scroll to" },
                { tag: "scrolledLines", scene: scrolledLines, fault: "" },
                { tag: "underAnArea", scene: underAnArea,
                  fault: "reaches MouseArea#catcher" },
                { tag: "lastRowOfAScrollView", scene: lastRowOfAScrollView, fault: "" },
                { tag: "tapRowUnderAnArea", scene: tapRowUnderAnArea,
                  fault: "Rectangle#coveredRow (by its TapHandler): a press at its centre", whole: "freeRow" },
                { tag: "tapRowsInAScrollView", scene: tapRowsInAScrollView, fault: "" }
            ]
        }
        function test_faults(data) {
            const screen = createTemporaryObject(data.scene, page)
            waitForRendering(screen)
            const faults = layoutCheck.faults(screen)
            // The presses the walk makes to find what a click reaches
            // click nothing.
            if (screen.clicks !== undefined)
                compare(screen.clicks, 0, "what the walk clicked")
            if (data.fault === "") {
                compare(faults.join("\n"), "", "a whole screen")
                return
            }
            verify(faults.some(line => line.includes(data.fault)),
                   "“" + data.fault + "” among the faults:\n" + faults.join("\n"))
            // What beside it is whole is not named.
            if (data.whole !== undefined)
                verify(!faults.some(line => line.includes(data.whole)),
                       data.whole + " is whole:\n" + faults.join("\n"))
        }
    }
}
