import QtQuick
import QtTest
import "../../support/qml"
import Taldo.Design
import Taldo.App

Item {
    id: page
    width: 900
    height: 600

    Component {
        id: tileComponent
        MetricTile {
            property int taps: 0
            property bool open: false
            width: 260
            height: 160
            infoShown: open
            onTapped: taps += 1
            onInfoShownEdited: (shown) => open = shown
        }
    }
    Component {
        id: stripComponent
        MetricStrip {
            width: 880
            height: 48
            size: 18
        }
    }
    Component {
        id: overlayComponent
        CountdownOverlay {
            width: 600
            height: 400
        }
    }

    GuardedTestCase {
        name: "Cockpit"
        when: windowShown

        function test_infoOpensWithoutTheTap() {
            const tile = createTemporaryObject(tileComponent, page, { tile: fixture.cadenceTile(true) })
            verify(tile)
            compare(tile.Accessible.name, "Cadencia: 92 rpm, fuente Sensor")
            const info = findChild(tile, "tileInfo")
            verify(info.visible)
            mouseClick(info)
            compare(tile.open, true)
            compare(tile.taps, 0, "the info button is outside the tile's button")
            tryCompare(findChild(info, "infoPopup"), "visible", true)
            mouseClick(tile, 20, tile.height - 20)
            compare(tile.taps, 1, "the rest of the tile runs the tap")
            tile.tile = fixture.staleCadenceTile()
            compare(tile.open, false, "the popover closes when the freshness dot takes its place")
        }

        function test_tileWithoutTapIsNoButton() {
            const tile = createTemporaryObject(tileComponent, page, { tile: fixture.cadenceTile(false) })
            mouseClick(tile, 20, tile.height - 20)
            compare(tile.taps, 0)
            compare(tile.face.toolTip, "")
        }

        function test_stripOpensOnePopoverAtATime() {
            const strip = createTemporaryObject(stripComponent, page, { metrics: fixture.strip() })
            const model = findChild(strip, "stripModel")
            compare(model.variant, 0)
            const first = findChild(strip, "stripInfo0")
            const third = findChild(strip, "stripInfo2")
            mouseClick(first)
            compare(model.infoOpen, 0)
            tryCompare(findChild(first, "infoPopup"), "visible", true)
            model.setInfoShown(2, true)
            compare(model.infoOpen, 2)
            tryCompare(findChild(first, "infoPopup"), "visible", false)
            tryCompare(findChild(third, "infoPopup"), "visible", true)
            strip.width = 120
            compare(model.variant, 4, "nothing fits: the last variant")
        }

        function test_overlayEntersAndLeaves() {
            fixture.desktop(true)
            const overlay = createTemporaryObject(overlayComponent, page, { face: fixture.countdown(false) })
            const layer = findChild(overlay, "overlayLayer")
            compare(layer.visible, false)
            overlay.face = fixture.countdown(true)
            compare(layer.scale < 1 || layer.opacity < 1, true, "it animates in")
            tryCompare(layer, "opacity", 1)
            tryCompare(layer, "scale", 1)
            overlay.face = fixture.countdown(false)
            tryCompare(layer, "visible", false)
            compare(overlay.enabled, false, "clicks go through")
        }

        function test_reducedMotionOnlyFades() {
            compare(fixture.reduceMotionFor(false), true)
            compare(fixture.reduceMotionFor(true), false)
            compare(fixture.reduceMotionFor(undefined), false, "no portal means motion")
            const overlay = createTemporaryObject(overlayComponent, page,
                                                  { face: fixture.countdown(false), reduceMotion: true })
            const layer = findChild(overlay, "overlayLayer")
            overlay.face = fixture.countdown(true)
            compare(layer.scale, 1, "no scaling")
            verify(layer.opacity < 1)
            tryCompare(layer, "opacity", 1)
            overlay.face = fixture.countdown(false)
            compare(layer.scale, 1)
            tryCompare(layer, "visible", false)
        }
    }
}
