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
