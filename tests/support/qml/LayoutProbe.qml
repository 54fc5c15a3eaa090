import QtQuick

// Walks what a screen draws and names what a person could not read or
// reach whole: a control or a text outside the screen (or outside the
// content of the scroll area that holds it, which could scroll to it), a
// text cut without the ellipsis its design asks for, a wrapped text whose
// width splits one of its words, a text editor that hides lines it cannot
// scroll to, a control that spills out of the card that frames it, and two
// controls or texts that cover each other. faults(root, screen) gives one
// line per fault in `root` and what it holds, measured against `screen`
// (root itself when not given), empty when none; faultCount(root, screen)
// logs them and counts them.
Item {
    id: probe

    visible: false

    TextMetrics { id: metrics }

    function isText(item) {
        return item.hasOwnProperty("wrapMode") && item.hasOwnProperty("truncated")
            && item.hasOwnProperty("lineCount") && !item.hasOwnProperty("cursorPosition")
    }
    function isControl(item) {
        // Buttons, text fields and chips.
        return (item.hasOwnProperty("pressed") && item.hasOwnProperty("checkable"))
            || item.hasOwnProperty("cursorPosition")
            || (item.hasOwnProperty("tone") && item.hasOwnProperty("size"))
    }
    function isFlickable(item) {
        return item.hasOwnProperty("contentY") && item.hasOwnProperty("flicking")
    }
    function isCard(item) {
        return item.hasOwnProperty("raised") && item.hasOwnProperty("content")
    }

    function describe(item) {
        const name = item.objectName ? item.objectName : String(item).split("(")[0]
        const text = item.text !== undefined && item.text !== "" ? " «" + String(item.text).slice(0, 40) + "»" : ""
        return name + text
    }

    function shown(item) {
        return item.visible && item.opacity > 0 && item.width > 0 && item.height > 0
    }

    // The words of a text that its width cannot hold on one line.
    function splitWords(item) {
        metrics.font = item.font
        const words = String(item.text).split(/\s+/).filter(w => w.length > 0)
        const room = item.width - item.leftPadding - item.rightPadding
        return words.filter(w => {
            metrics.text = w
            return metrics.advanceWidth > room + 1
        })
    }

    function isAncestor(item, of) {
        for (let it = of.parent; it; it = it.parent) {
            if (it === item)
                return true
        }
        return false
    }

    function check(item, screen, scroll, card, out, shownItems) {
        const tolerance = 0.5
        if (isControl(item) || (isText(item) && String(item.text).length > 0)) {
            shownItems.push({ item: item, scroll: scroll, rect: item.mapToItem(screen, 0, 0, item.width, item.height) })
            const frame = scroll ? scroll.contentItem : screen
            const r = item.mapToItem(frame, 0, 0, item.width, item.height)
            const sideways = scroll && scroll.flickableDirection !== Flickable.VerticalFlick
            const w = scroll ? (sideways ? Math.max(scroll.contentWidth, scroll.width) : scroll.width) : screen.width
            const h = scroll ? Math.max(scroll.contentHeight, scroll.height) : screen.height
            if (r.x < -tolerance || r.y < -tolerance || r.x + r.width > w + tolerance
                    || r.y + r.height > h + tolerance)
                out.push(describe(item) + " lies outside " + (scroll ? "its scroll area" : "the screen")
                         + " (" + Math.round(r.x) + "," + Math.round(r.y) + " " + Math.round(r.width) + "x"
                         + Math.round(r.height) + " in " + Math.round(w) + "x" + Math.round(h) + ")")
            if (card) {
                const c = item.mapToItem(card, 0, 0, item.width, item.height)
                if (c.x < 1 || c.y < 1 || c.x + c.width > card.width - 1 || c.y + c.height > card.height - 1)
                    out.push(describe(item) + " spills over the edge of its card")
            }
        }
        // A text editor shows all its text, or scrolls to it.
        if (item.hasOwnProperty("cursorPosition") && item.hasOwnProperty("contentHeight")
                && item.wrapMode !== TextEdit.NoWrap && !(scroll && item.parent === scroll.contentItem)
                && item.contentHeight + item.topPadding + item.bottomPadding > item.height + 1)
            out.push(describe(item) + " hides some of its lines")
        if (isText(item) && String(item.text).length > 0) {
            if (item.truncated && item.elide === Text.ElideNone)
                out.push(describe(item) + " is cut")
            if (item.wrapMode === Text.NoWrap && item.elide === Text.ElideNone
                    && item.implicitWidth > item.width + 1)
                out.push(describe(item) + " is wider than its place (" + Math.round(item.implicitWidth)
                         + " > " + Math.round(item.width) + ")")
            if (item.wrapMode !== Text.NoWrap) {
                const split = splitWords(item)
                if (split.length > 0)
                    out.push(describe(item) + " breaks inside «" + split[0] + "»")
            }
        }
    }

    function walk(item, screen, scroll, card, out, shownItems) {
        if (!shown(item))
            return
        check(item, screen, scroll, card, out, shownItems)
        const inner = isFlickable(item) ? item : scroll
        // What scrolls inside a card may lie past its edges.
        const frame = isCard(item) ? item : isFlickable(item) ? null : card
        for (let i = 0; i < item.children.length; ++i)
            walk(item.children[i], screen, inner, frame, out, shownItems)
    }

    // Pairs in one scroll area (what lies in another is clipped apart) that
    // cover each other, a control and the text it holds aside.
    function overlaps(shownItems, out) {
        for (let i = 0; i < shownItems.length; ++i) {
            for (let j = i + 1; j < shownItems.length; ++j) {
                const a = shownItems[i]
                const b = shownItems[j]
                if (a.scroll !== b.scroll || isAncestor(a.item, b.item) || isAncestor(b.item, a.item))
                    continue
                const across = Math.min(a.rect.x + a.rect.width, b.rect.x + b.rect.width) - Math.max(a.rect.x, b.rect.x)
                const down = Math.min(a.rect.y + a.rect.height, b.rect.y + b.rect.height) - Math.max(a.rect.y, b.rect.y)
                if (across > 1 && down > 1)
                    out.push(describe(a.item) + " and " + describe(b.item) + " cover each other at "
                             + Math.round(Math.max(a.rect.x, b.rect.x)) + "," + Math.round(Math.max(a.rect.y, b.rect.y)))
            }
        }
    }

    function faults(root, screen) {
        const out = []
        const shownItems = []
        walk(root, screen || root, null, null, out, shownItems)
        overlaps(shownItems, out)
        return out
    }

    function faultCount(root, screen) {
        const found = faults(root, screen)
        for (const fault of found)
            console.warn(fault)
        return found.length
    }
}
