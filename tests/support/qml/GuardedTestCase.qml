import QtQuick
import QtTest
import Taldo.Design

// A TestCase whose tryCompare and tryVerify wait up to the tests' hang guard
// (a minute, as in support/HangGuard.h) instead of Qt's five seconds: the
// guard only keeps a broken test from hanging, and a correct test must pass
// on a loaded machine running the sanitizer build. A call may still name its
// own limit. Failures are reported at the caller's line, as Qt's own do.
TestCase {
    readonly property int hangGuard: 60000

    TestUtil {
        id: util
    }

    Component {
        id: spyMaker
        SignalSpy {}
    }

    // A spy on `target`'s `signalName`, gone with the test function.
    function spyOn(target, signalName) {
        return createTemporaryObject(spyMaker, target, { target: target, signalName: signalName })
    }

    // The next frame of `item`'s window, asked for first: a window with
    // nothing new to draw sends no frame, and Qt's own wait then runs out
    // its whole limit (five seconds a call) before the test goes on.
    function waitForRendering(item, timeout) {
        if (!qtest_verifyItem(item, "waitForRendering"))
            return false
        if (item.Window.window)
            item.Window.window.update()
        return qtest_results.waitForRendering(item, timeout || hangGuard)
    }

    // `area` drawn in both schemes and saved as `path` + "-dark.png" and
    // "-light.png"; the scheme is dark again after.
    function saveBothSchemes(area, path) {
        for (const scheme of [Design.Dark, Design.Light]) {
            Design.scheme = scheme
            waitForRendering(area)
            grabImage(area).save(path + (scheme === Design.Dark ? "-dark" : "-light") + ".png")
        }
        Design.scheme = Design.Dark
    }

    // Where `item` draws over `area`, as a rectangle in the item's own
    // coordinates (empty when it draws nothing): the pixels around the item
    // that change by more than a tenth of a channel when it turns
    // transparent, so an anti-aliased fringe does not count.
    function drawnBox(area, item) {
        waitForRendering(area)
        const margin = 4
        const origin = item.mapToItem(area, 0, 0)
        const left = Math.max(0, Math.floor(origin.x) - margin)
        const top = Math.max(0, Math.floor(origin.y) - margin)
        const right = Math.min(area.width, Math.ceil(origin.x + item.width) + margin)
        const bottom = Math.min(area.height, Math.ceil(origin.y + item.height) + margin)
        const shown = grabImage(area)
        const opacity = item.opacity
        item.opacity = 0
        waitForRendering(area)
        const hidden = grabImage(area)
        item.opacity = opacity
        let box = null
        for (let y = top; y < bottom; ++y) {
            for (let x = left; x < right; ++x) {
                const a = shown.pixel(x, y)
                const b = hidden.pixel(x, y)
                if ([a.r - b.r, a.g - b.g, a.b - b.b].every(d => Math.abs(d) <= 0.1))
                    continue
                box = box ? { x0: Math.min(box.x0, x), y0: Math.min(box.y0, y), x1: Math.max(box.x1, x), y1: Math.max(box.y1, y) }
                          : { x0: x, y0: y, x1: x, y1: y }
            }
        }
        return box ? Qt.rect(box.x0 - origin.x, box.y0 - origin.y, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1)
                   : Qt.rect(0, 0, 0, 0)
    }

    // `item` draws edge to edge in its own size over `area`, to a pixel.
    function verifyDrawnWhole(area, item) {
        const drawn = drawnBox(area, item)
        verify(Math.abs(drawn.x) <= 1 && Math.abs(drawn.y) <= 1 && Math.abs(drawn.width - item.width) <= 1
               && Math.abs(drawn.height - item.height) <= 1, "it draws in " + drawn + ", not its size")
    }

    // What the open modal `sheet` lacks in its look over `area`, whose
    // picture before the sheet opened is `before`, in the current scheme:
    // the page beside the sheet is dimmed by the design's overlay, and the
    // sheet is drawn in a line-100 frame against it. Empty when it has both.
    function sheetLookFaults(area, before, sheet) {
        const faults = []
        // Within a rounding step per channel: in the dark scheme the dimmed
        // page lies only a few steps below the plain one.
        const near = (a, b) => [a.r - b.r, a.g - b.g, a.b - b.b].every(d => Math.abs(d) <= 1.5 / 255)
        waitForRendering(area)
        const after = grabImage(area)
        const veil = Design.color("overlay", Design.scheme)
        const page = before.pixel(2, 2)
        const dimmed = Qt.rgba(veil.a * veil.r + (1 - veil.a) * page.r, veil.a * veil.g + (1 - veil.a) * page.g,
                               veil.a * veil.b + (1 - veil.a) * page.b, 1)
        if (!near(after.pixel(2, 2), dimmed))
            faults.push("the page shows " + after.pixel(2, 2) + " beside the sheet, not dimmed to " + dimmed)
        const frame = sheet.background
        if (!frame) {
            faults.push("the sheet has no frame")
            return faults
        }
        const edge = frame.mapToItem(area, 0, frame.height / 2)
        const line = Design.color("line-100", Design.scheme)
        if (!near(after.pixel(Math.round(edge.x), Math.round(edge.y)), line))
            faults.push("the sheet's edge shows " + after.pixel(Math.round(edge.x), Math.round(edge.y))
                        + ", not its frame's " + line)
        return faults
    }

    // The items under `item`, itself included, for which `match` holds,
    // without looking inside one that does.
    function findAll(item, match) {
        if (match(item))
            return [item]
        let found = []
        for (const child of Array.from(item.children))
            found = found.concat(findAll(child, match))
        return found
    }

    function tryVerify(expression, timeout, message) {
        const limit = timeout || hangGuard
        if (!expression())
            wait(0)
        for (let waited = 0; waited < limit && !expression(); waited += 50)
            wait(50)
        if (!qtest_results.verify(expression(), message === undefined ? "function returned false" : message,
                                  util.callerFile(), util.callerLine()))
            throw new Error("QtQuickTest::fail")
    }

    function tryCompare(object, property, expected, timeout, message) {
        const limit = timeout || hangGuard
        if (!qtest_compareInternal(object[property], expected))
            wait(0)
        for (let waited = 0; waited < limit && !qtest_compareInternal(object[property], expected); waited += 50)
            wait(50)
        const actual = object[property]
        if (!qtest_results.compare(qtest_compareInternal(actual, expected),
                                   message === undefined ? "property " + property : message,
                                   qtest_results.stringify(actual), qtest_results.stringify(expected),
                                   util.callerFile(), util.callerLine()))
            throw new Error("QtQuickTest::fail")
    }
}
