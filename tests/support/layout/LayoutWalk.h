#pragma once

// The layout guard's walk over a window's items: every visible control
// (button, field, picker, switch, chip, text) lies whole inside the window,
// or inside a scroll area whose content reaches it and whose view can show
// it whole; no clipping item cuts it; none spills over the edge of the card
// that frames it; no two controls cover each other; every text the design
// does not elide shows whole, its lines broken only between words; and a
// text editor shows all its lines or lies in a scroll area that reaches them;
// and a press at each control's centre, delivered through the window as a
// click is, reaches that control (for an item that takes presses through a
// tap handler, that handler).
// Header only: the ride screen's tests use the text check too, and the
// Quick tests reach the walk through LayoutCheck.

#include <QFont>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextOption>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace taldo::app::test {

namespace layoutwalk {

// Half a pixel of rounding on either side of a layout's arithmetic.
inline constexpr qreal tolerance = 1.0;

inline QString typeName(const QObject *object)
{
    // A delegate that declares required properties is a type of its own
    // over its file's: "HistoryRow_QMLTYPE_175_QML_177".
    static const QRegularExpression suffix(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    QString name = QString::fromLatin1(object->metaObject()->className()).remove(suffix);
    if (name.startsWith(QStringLiteral("QQuick")))
        name.remove(0, 6);
    return name;
}

inline QString shortText(QString text)
{
    text.replace(u'\n', u' ');
    return text.size() > 48 ? text.left(47) + u'…' : text;
}

// The item's type and name, after the two nearest named items above it,
// with its text when it has one: "sessionDetail › title › Text “UMBRAL…”".
inline QString describe(const QQuickItem *item)
{
    QStringList names;
    for (const QQuickItem *a = item->parentItem(); a && names.size() < 2; a = a->parentItem())
        if (!a->objectName().isEmpty())
            names.prepend(a->objectName());
    QString self = typeName(item);
    if (!item->objectName().isEmpty())
        self += u'#' + item->objectName();
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        self += QStringLiteral(" “%1”").arg(shortText(text.toString()));
    else if (const QVariant title = item->property("title"); title.isValid() && !title.toString().isEmpty())
        self += QStringLiteral(" “%1”").arg(shortText(title.toString()));
    names.append(self);
    return names.join(QStringLiteral(" › "));
}

inline bool contains(const QRectF &outer, const QRectF &inner)
{
    return inner.left() >= outer.left() - tolerance && inner.top() >= outer.top() - tolerance &&
           inner.right() <= outer.right() + tolerance && inner.bottom() <= outer.bottom() + tolerance;
}

inline QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(qRound(r.x())).arg(qRound(r.y())).arg(qRound(r.width())).arg(qRound(r.height()));
}

// The text as the reader sees it, without markup.
inline QString plainText(const QQuickItem *text)
{
    const QString raw = text->property("text").toString();
    // Text.PlainText is 0, Text.AutoText 2.
    const int format = text->property("textFormat").toInt();
    const bool marked = format == 0 ? false : format == 2 ? Qt::mightBeRichText(raw) : true;
    return marked ? QTextDocumentFragment::fromHtml(raw).toPlainText() : raw;
}

inline bool isFlickable(const QQuickItem *item) { return item->inherits("QQuickFlickable"); }

// The item is the content item of a scroll area: what lies in it scrolls.
inline bool isScrolledContent(const QQuickItem *item)
{
    const QQuickItem *flickable = item->parentItem();
    return flickable && isFlickable(flickable) && item == flickable->property("contentItem").value<QQuickItem *>();
}

// The design's card: the panel that frames a content, with a border.
inline bool isCard(const QQuickItem *item)
{
    const QMetaObject *type = item->metaObject();
    return item->inherits("QQuickRectangle") && type->indexOfProperty("raised") >= 0 &&
           type->indexOfProperty("content") >= 0;
}

// A visible scroll bar of the scroll area `flickable` in `orientation`: one
// attached to the flickable or, for a ScrollView, to the view around it.
inline bool hasScrollBar(const QQuickItem *flickable, Qt::Orientation orientation)
{
    for (const QQuickItem *holder : {flickable, const_cast<const QQuickItem *>(flickable->parentItem())}) {
        if (!holder)
            continue;
        for (const QQuickItem *child : holder->childItems())
            if (child->inherits("QQuickScrollBar") && child->isVisible() &&
                child->property("orientation").toInt() == orientation &&
                child->property("policy").toInt() != 2 /* ScrollBar.AlwaysOff */)
                return true;
    }
    return false;
}

// The content's width or height; a list leaves the one it does not scroll
// in at -1, which stands for the view's.
inline qreal contentExtent(const QQuickItem *flickable, Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    const qreal extent = flickable->property(horizontal ? "contentWidth" : "contentHeight").toReal();
    return extent < 0 ? (horizontal ? flickable->width() : flickable->height()) : extent;
}

inline bool scrolls(const QQuickItem *flickable, Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    const qreal extent = contentExtent(flickable, orientation);
    const qreal view = horizontal ? flickable->width() : flickable->height();
    if (extent <= view + tolerance)
        return false;
    if (hasScrollBar(flickable, orientation))
        return true;
    // Flickable.HorizontalFlick is 1, Flickable.VerticalFlick 2; the others allow both.
    const int direction = flickable->property("flickableDirection").toInt();
    const bool allowed = direction == 1 ? horizontal : direction == 2 ? !horizontal : true;
    return flickable->property("interactive").toBool() && allowed;
}

// The item takes a press of the left button: an enabled control, a field,
// an editor, a text the reader may select, a press area that takes clicks.
// A plain text never does.
inline bool takesPresses(const QQuickItem *item)
{
    // A press area has an enabled of its own, apart from the item's.
    if (!item->isEnabled() || !item->property("enabled").toBool() ||
        !(item->acceptedMouseButtons() & Qt::LeftButton))
        return false;
    if (item->inherits("QQuickText"))
        return false;
    if (item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool() || item->property("selectByMouse").toBool();
    return true;
}

// The popup that holds the item, or none for the page.
inline const QQuickItem *popupLayer(const QQuickItem *item)
{
    for (const QQuickItem *a = item; a; a = a->parentItem())
        if (a->inherits("QQuickPopupItem"))
            return a;
    return nullptr;
}

// The popup drawn above every other among those that hold the items, or
// none when no popup holds any: while one shows, a press elsewhere closes
// it or meets its dimming layer, so only what it holds is pressed.
inline const QQuickItem *topPopup(const std::vector<const QQuickItem *> &items)
{
    const QQuickItem *top = nullptr;
    for (const QQuickItem *item : items) {
        const QQuickItem *layer = popupLayer(item);
        if (!layer || layer == top)
            continue;
        // Popups are children of the window's overlay: the later sibling,
        // or the one of higher z, draws above.
        if (!top || layer->z() > top->z() ||
            (layer->z() == top->z() && layer->parentItem() == top->parentItem() &&
             layer->parentItem()->childItems().indexOf(const_cast<QQuickItem *>(layer)) >
                 layer->parentItem()->childItems().indexOf(const_cast<QQuickItem *>(top))))
            top = layer;
    }
    return top;
}

// Scrolls every scroll area above the item by the least that shows it whole,
// as a person scrolls before clicking; returns what to restore.
struct ScrollPosition {
    QPointer<QQuickItem> flickable;
    qreal x;
    qreal y;
};
inline std::vector<ScrollPosition> scrollIntoView(const QQuickItem *item)
{
    std::vector<ScrollPosition> before;
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        QQuickItem *flickable = a->parentItem();
        if (!flickable || !flickable->inherits("QQuickFlickable") ||
            a != flickable->property("contentItem").value<QQuickItem *>())
            continue;
        const qreal x = flickable->property("contentX").toReal();
        const qreal y = flickable->property("contentY").toReal();
        before.push_back({flickable, x, y});
        const QRectF rect = a->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
        // The least move along one axis that brings [low, high] into a view
        // of `size` at `at`, within the content from `origin` of `extent`.
        const auto least = [](qreal at, qreal size, qreal low, qreal high, qreal origin, qreal extent) {
            qreal to = at;
            if (high > at + size)
                to = high - size;
            if (low < to)
                to = low;
            return std::clamp(to, origin, std::max(origin, origin + extent - size));
        };
        const qreal extentX = flickable->property("contentWidth").toReal();
        const qreal extentY = flickable->property("contentHeight").toReal();
        flickable->setProperty("contentX", least(x, flickable->width(), rect.left(), rect.right(),
                                                 flickable->property("originX").toReal(),
                                                 extentX < 0 ? flickable->width() : extentX));
        flickable->setProperty("contentY", least(y, flickable->height(), rect.top(), rect.bottom(),
                                                 flickable->property("originY").toReal(),
                                                 extentY < 0 ? flickable->height() : extentY));
    }
    return before;
}

// Delivers one event of the left button at `at` to the window, which hands
// it to the item a person's click there reaches, as it does the platform's
// events. It goes to the window alone: nothing of the application's own
// record of the pointer (its position, its buttons, the time of its last
// press, from which a double click is told) changes, and it carries the
// time of the test's last click, so a scroll area under it measures no
// speed from it.
inline void deliverLeftButton(QQuickWindow &window, QPointF at, QEvent::Type type)
{
    const bool press = type == QEvent::MouseButtonPress;
    QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    event.setTimestamp(QTest::lastMouseTimestamp);
    QCoreApplication::sendEvent(&window, &event);
}

// The tap handlers of the item that take a press of the left button: an
// item that takes presses through one (a row, a card, a day) is pressed as
// a control is.
inline std::vector<QObject *> tapHandlers(const QQuickItem *item)
{
    std::vector<QObject *> out;
    for (QObject *child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool() &&
            (child->property("acceptedButtons").value<Qt::MouseButtons>() & Qt::LeftButton))
            out.push_back(child);
    return out;
}

// What a press at `at` reaches, when it is not the item or something the
// item holds: the item that took it, or "nothing". Empty when the press
// reaches the item, or, given the tap handler through which the item takes
// presses, that handler. The press is then taken back before its release,
// so nothing is clicked; the release goes outside the window, where no tap
// handler counts it.
inline QString pressMisses(QQuickWindow &window, QQuickItem &item, QPointF at, const QObject *tapHandler = nullptr)
{
    deliverLeftButton(window, at, QEvent::MouseButtonPress);
    QQuickItem *grabber = window.mouseGrabberItem();
    const bool reached = (grabber && (grabber == &item || item.isAncestorOf(grabber))) ||
                         (tapHandler ? tapHandler->property("pressed").toBool() : item.property("pressed").toBool());
    QString taker;
    if (!reached)
        taker = grabber ? describe(grabber) : QStringLiteral("nothing");
    if (grabber)
        grabber->ungrabMouse();
    deliverLeftButton(window, QPointF(-1000, -1000), QEvent::MouseButtonRelease);
    return taker;
}

// An item that takes presses, and the tap handler it takes them through
// (none for a control, which takes them itself).
struct Pressable {
    const QQuickItem *item;
    const QObject *tapHandler = nullptr;
};

// Every control among `controls` (in the window's scene) that a press at its
// centre does not reach, one line each; for an item that takes presses
// through a tap handler, a press that does not reach that handler. The
// screen is left as it was found: each scroll area at its position, the
// focus where it was.
inline QStringList reachFaults(const std::vector<Pressable> &controls, const QRectF &bounds)
{
    QStringList faults;
    if (controls.empty())
        return faults;
    QQuickWindow *window = controls.front().item->window();
    if (!window)
        return faults;
    std::vector<const QQuickItem *> items;
    for (const Pressable &control : controls)
        items.push_back(control.item);
    const QQuickItem *top = topPopup(items);
    QPointer<QQuickItem> focused = window->activeFocusItem();
    std::vector<std::pair<QPointer<QQuickItem>, QPointer<const QObject>>> pressed;
    for (const Pressable &control : controls)
        if (popupLayer(control.item) == top)
            pressed.emplace_back(const_cast<QQuickItem *>(control.item), control.tapHandler);
    for (const auto &[control, tapHandler] : pressed) {
        if (!control || control->window() != window || !control->isVisible())
            continue;
        // A handler gone, or turned off since the walk found it, takes nothing.
        const bool byTap = !tapHandler.isNull();
        if (byTap ? !tapHandler->property("enabled").toBool() || !control->isEnabled() : !takesPresses(control))
            continue;
        const std::vector<ScrollPosition> scrolled = scrollIntoView(control);
        const QPointF centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
        // A centre out of the screen is the walk's fault already.
        if (bounds.contains(centre) && QRectF(0, 0, window->width(), window->height()).contains(centre)) {
            const QString taker = pressMisses(*window, *control, centre, tapHandler);
            if (!taker.isEmpty())
                faults.append(QStringLiteral("%1%2: a press at its centre (%3,%4) reaches %5")
                                  .arg(describe(control), byTap ? QStringLiteral(" (by its TapHandler)") : QString())
                                  .arg(qRound(centre.x()))
                                  .arg(qRound(centre.y()))
                                  .arg(taker));
        }
        for (auto back = scrolled.rbegin(); back != scrolled.rend(); ++back)
            if (back->flickable) {
                back->flickable->setProperty("contentX", back->x);
                back->flickable->setProperty("contentY", back->y);
            }
    }
    if (focused && focused != window->activeFocusItem())
        focused->forceActiveFocus();
    return faults;
}

// Where QML declared the object: its file and line ("HomePage.qml:151").
// The line is known only to the engine, which puts it in each warning it
// writes about an object it made: one is written and read back, its signal
// held so that no listener takes it for a fault of the screen. The file
// alone, from the object's context, when no line comes; "?" for an object
// QML did not make.
inline QString declaredAt(const QObject *object)
{
    QQmlEngine *engine = qmlEngine(object);
    const QQmlContext *context = qmlContext(object);
    if (!engine || !context)
        return QStringLiteral("?");
    static QString heard;
    heard.clear();
    const bool printed = engine->outputWarningsToStandardError();
    const bool blocked = engine->blockSignals(true);
    engine->setOutputWarningsToStandardError(true);
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { heard = message; });
    qmlWarning(object) << "declared here";
    qInstallMessageHandler(before);
    engine->setOutputWarningsToStandardError(printed);
    engine->blockSignals(blocked);
    // "qrc:/qt/qml/Taldo/App/home/HomePage.qml:151:25: declared here"
    static const QRegularExpression located(QStringLiteral("^(\\S+?):(\\d+)(:\\d+)?: "));
    const QRegularExpressionMatch match = located.match(heard);
    if (match.hasMatch())
        return QStringLiteral("%1:%2").arg(QUrl(match.captured(1)).fileName(), match.captured(2));
    return context->baseUrl().fileName();
}

// The object makes items from a list and destroys them as the list changes:
// a repeater, a list or grid view, a path view, a table view, an instantiator.
inline bool makesItemsFromAList(const QObject *object)
{
    for (const char *type : {"QQuickRepeater", "QQuickItemView", "QQuickPathView", "QQuickTableView",
                             "QQmlInstantiator"})
        if (object->inherits(type))
            return true;
    return false;
}

} // namespace layoutwalk

// Every object under `root`, shown or hidden, that makes items from a list
// and is held directly by a Quick Layout (a row, column, grid or stack
// layout), one line for each place QML declared one, naming that place, the
// first layout found holding one made there, where that layout was declared,
// and how many more were found: the items such an object destroys as its
// list changes stay listed in the layout until its next polish, and a width
// that moves before then has the layout read them freed (Qt 6.4). A
// positioner or a plain item between the two keeps them from the layout.
inline QStringList listsInLayouts(const QQuickItem &root)
{
    using namespace layoutwalk;
    QStringList places;
    std::vector<std::pair<QString, int>> found;  // the first one's line, and how many
    const std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *item) {
        if (item->inherits("QQuickLayout")) {
            for (const QObject *child : item->children()) {
                if (!makesItemsFromAList(child))
                    continue;
                const QString place = declaredAt(child);
                if (const qsizetype at = places.indexOf(place); at >= 0) {
                    ++found[static_cast<std::size_t>(at)].second;
                    continue;
                }
                places.append(place);
                found.emplace_back(
                    QStringLiteral("%1: %2 %3 is held by the layout %4 (%5), which lists what it makes")
                        .arg(place, typeName(child),
                             child->objectName().isEmpty() ? QStringLiteral("(no name)") : u'#' + child->objectName(),
                             describe(item), declaredAt(item)),
                    0);
            }
        }
        for (const QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(&root);
    QStringList faults;
    for (const auto &[line, more] : found)
        faults.append(more > 0 ? QStringLiteral("%1 (and %2 more made there)").arg(line).arg(more) : line);
    return faults;
}

// What is wrong with a text's lines (a Text's or a TextEdit's), or nothing. A text that the design
// elides may be cut; `mustStayWhole` overrides that for texts whose eliding
// is only a last resort (a chip's). A text never spills out of its box, and
// its lines break only after a blank.
inline QString textFault(const QQuickItem *text, bool mustStayWhole = false)
{
    using namespace layoutwalk;
    const QString plain = plainText(text);
    if (plain.trimmed().isEmpty())
        return {};
    // A text edit (a read-only text the athlete may select) never elides.
    const bool elides = text->inherits("QQuickText") && text->property("elide").toInt() != Qt::ElideNone;
    if ((!elides || mustStayWhole) && text->property("truncated").toBool())
        return QStringLiteral("is cut");
    const qreal available =
        text->width() - text->property("leftPadding").toReal() - text->property("rightPadding").toReal();
    const qreal used = text->property("contentWidth").toReal();
    if (used > available + tolerance)
        return QStringLiteral("spills out of its box (%1 of %2)").arg(used).arg(available);
    const bool editable = text->inherits("QQuickTextEdit") && !text->property("readOnly").toBool();
    const qreal tall =
        text->height() - text->property("topPadding").toReal() - text->property("bottomPadding").toReal();
    const qreal high = text->property("contentHeight").toReal();
    if (high > tall + tolerance) {
        if (!editable)
            return QStringLiteral("spills below its box (%1 of %2)").arg(high).arg(tall);
        // An editable area may hold more lines than it shows when it is the
        // content of a scroll area that reaches them all: the area follows
        // its cursor through them.
        const QQuickItem *content = text->parentItem();
        const QQuickItem *flickable = content && isScrolledContent(content) ? content->parentItem() : nullptr;
        const qreal bottom = text->y() + text->property("topPadding").toReal() + high;
        if (!flickable || bottom > flickable->property("originY").toReal() +
                                       contentExtent(flickable, Qt::Vertical) + tolerance)
            return QStringLiteral("hides lines it cannot scroll to (%1 of %2)").arg(high).arg(tall);
    }
    const int lines = text->property("lineCount").toInt();
    // A text fitted to its box takes a size of its own: its breaks are not
    // those of its font.
    if (lines < 2 || text->property("fontSizeMode").toInt() != 0)
        return {};
    // The same breaks as the text's own layout: its font, width and wrap mode.
    QString laidOut = plain;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, text->property("font").value<QFont>());
    QTextOption option;
    option.setWrapMode(static_cast<QTextOption::WrapMode>(text->property("wrapMode").toInt()));
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(available);
        const int start = line.textStart();
        if (i == 0 || start <= 0 || start >= laidOut.size())
            continue;
        const QChar before = laidOut.at(start - 1);
        if ((before.isSpace() && before != QChar::Nbsp) || before == QChar::LineSeparator)
            continue;
        layout.endLayout();
        static const QRegularExpression blank(QStringLiteral("\\s"));
        const qsizetype from = laidOut.lastIndexOf(blank, start - 1) + 1;
        qsizetype to = laidOut.indexOf(blank, start);
        if (to < 0)
            to = laidOut.size();
        return QStringLiteral("breaks “%1” between lines after “%2”")
            .arg(laidOut.mid(from, to - from), laidOut.mid(from, start - from));
    }
    layout.endLayout();
    return {};
}

// Every fault of the visible controls in `root` and what it holds, one line
// each, without repeats; each control lies whole inside `bounds` (in the
// scene), which the faults call `boundsName`.
inline QStringList layoutFaults(const QQuickItem &root, const QRectF &bounds, const QString &boundsName)
{
    using namespace layoutwalk;
    QStringList faults;
    std::set<QString> seen;
    const auto report = [&](const QString &line) {
        if (seen.insert(line).second)
            faults.append(line);
    };
    std::vector<const QQuickItem *> shown;
    std::vector<layoutwalk::Pressable> pressable;

    // Whether the item can be seen whole: inside every clipping item above
    // it, brought into the view of every scroll area above it, inside the
    // window. A control must fit its scroll area's view; a text of several
    // lines may be read by scrolling through it.
    const auto checkReach = [&](const QQuickItem *item, bool mustFitView) {
        QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
            const QQuickItem *flickable = a->parentItem();
            if (flickable && isFlickable(flickable) &&
                a == flickable->property("contentItem").value<QQuickItem *>()) {
                const QRectF inContent = a->mapRectFromScene(rect);
                const QRectF extent(flickable->property("originX").toReal(), flickable->property("originY").toReal(),
                                    contentExtent(flickable, Qt::Horizontal), contentExtent(flickable, Qt::Vertical));
                const QRectF view(flickable->property("contentX").toReal(), flickable->property("contentY").toReal(),
                                  flickable->width(), flickable->height());
                if (!contains(extent, inContent)) {
                    report(QStringLiteral("%1: lies beyond the content of the scroll area %2 (%3 in %4)")
                               .arg(describe(item), describe(flickable), rectText(inContent), rectText(extent)));
                    return;
                }
                if (mustFitView && (inContent.width() > view.width() + tolerance ||
                                    inContent.height() > view.height() + tolerance)) {
                    report(QStringLiteral("%1: is larger than the view of the scroll area %2 (%3 in %4)")
                               .arg(describe(item), describe(flickable), rectText(inContent), rectText(view)));
                    return;
                }
                const bool acrossNeeded = inContent.left() < view.left() - tolerance ||
                                          inContent.right() > view.right() + tolerance;
                const bool downNeeded = inContent.top() < view.top() - tolerance ||
                                        inContent.bottom() > view.bottom() + tolerance;
                if ((acrossNeeded && !scrolls(flickable, Qt::Horizontal)) ||
                    (downNeeded && !scrolls(flickable, Qt::Vertical))) {
                    report(QStringLiteral("%1: lies outside the view of %2, which does not scroll to it (%3 in %4)")
                               .arg(describe(item), describe(flickable), rectText(inContent), rectText(view)));
                    return;
                }
                // Scrolled to, it shows in the view: the view is what must be reached now.
                rect = flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()));
                item = flickable;
                a = flickable;
                continue;
            }
            if (a->clip()) {
                const QRectF clip = a->mapRectToScene(QRectF(0, 0, a->width(), a->height()));
                if (!contains(clip, rect)) {
                    report(QStringLiteral("%1: is cut by %2 (%3 in %4)")
                               .arg(describe(item), describe(a), rectText(rect), rectText(clip)));
                    return;
                }
            }
        }
        if (!contains(bounds, rect))
            report(QStringLiteral("%1: lies outside %2 (%3 in %4)")
                       .arg(describe(item), boundsName, rectText(rect), rectText(bounds)));
    };

    // Whether the item lies inside the border of the card that frames it.
    // What lies in a scroll area inside the card may run past its edges:
    // the scroll area brings it into view.
    const auto checkCard = [&](const QQuickItem *item) {
        for (const QQuickItem *a = item->parentItem(); a && !isScrolledContent(a); a = a->parentItem()) {
            if (!isCard(a))
                continue;
            const QObject *pen = a->property("border").value<QObject *>();
            const qreal border = pen ? pen->property("width").toReal() : 0.0;
            const QRectF inside = a->mapRectToScene(QRectF(0, 0, a->width(), a->height()))
                                      .adjusted(border, border, -border, -border);
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (!contains(inside, rect))
                report(QStringLiteral("%1: spills over the edge of its card %2 (%3 in %4)")
                           .arg(describe(item), describe(a), rectText(rect), rectText(inside)));
            return;
        }
    };

    const std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0.0)
            return;
        // A scroll area's own bars are part of it.
        if (item->inherits("QQuickScrollBar") || item->inherits("QQuickScrollIndicator"))
            return;
        const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
        const bool control = text || item->inherits("QQuickTextInput") ||
                             item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
                             item->inherits("QQuickSpinBox") || item->inherits("QQuickSlider") ||
                             (item->inherits("QQuickMouseArea") && item->isEnabled());
        const bool empty = text && layoutwalk::plainText(item).trimmed().isEmpty();
        if (control && !empty) {
            // A press area lies over what it makes pressable.
            const bool pressArea = item->inherits("QQuickMouseArea");
            if (!pressArea && item->width() > 0 && item->height() > 0)
                shown.push_back(item);
            if (takesPresses(item))
                pressable.push_back({item});
            const bool severalLines = text && item->property("lineCount").toInt() > 1;
            checkReach(item, !severalLines);
            if (!pressArea)
                checkCard(item);
            if (text) {
                const QQuickItem *holder = item->parentItem();
                const QQuickItem *row = holder ? holder->parentItem() : nullptr;
                const bool wholeRow = row && holder->width() >= row->width() - tolerance;
                // A chip's text elides only as a last resort: it shows whole
                // unless the chip already has the whole width of its row, and
                // so cannot be given more.
                const bool chipText = item->objectName() == QStringLiteral("chipText");
                const QString fault = textFault(item, chipText && !wholeRow);
                if (!fault.isEmpty())
                    report(describe(item) + QStringLiteral(": ") + fault);
            }
        }
        // What takes presses through a tap handler is pressed too: a row
        // or a card covered by another item would take no click.
        if (item->isEnabled() && item->width() > 0 && item->height() > 0)
            for (const QObject *handler : tapHandlers(item))
                pressable.push_back({item, handler});
        for (const QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(&root);

    // Two controls where neither holds the other never cover each other
    // where they show: inside what clips them, within one layer (the page,
    // or one popup over it).
    // A text's box ends below its last line's descent: what another item
    // may cover there is at most the tail of a descender.
    const auto visibleRect = [](const QQuickItem *item) {
        QRectF box(0, 0, item->width(), item->height());
        if (item->inherits("QQuickText")) {
            const qreal descent = QFontMetricsF(item->property("font").value<QFont>()).descent();
            box.setBottom(std::max(box.top(), box.bottom() - descent));
        }
        QRectF rect = item->mapRectToScene(box);
        for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem())
            if (a->clip())
                rect = rect.intersected(a->mapRectToScene(QRectF(0, 0, a->width(), a->height())));
        return rect;
    };
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const QQuickItem *a = shown[i];
            const QQuickItem *b = shown[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a) || popupLayer(a) != popupLayer(b))
                continue;
            const QRectF common = visibleRect(a).intersected(visibleRect(b));
            if (common.width() > tolerance && common.height() > tolerance)
                report(QStringLiteral("%1: overlaps %2 (%3)").arg(describe(a), describe(b), rectText(common)));
        }
    for (const QString &line : reachFaults(pressable, bounds))
        report(line);
    return faults;
}

// Every fault of the window's visible controls.
inline QStringList layoutFaults(QQuickWindow &window)
{
    return layoutFaults(*window.contentItem(), QRectF(0, 0, window.width(), window.height()),
                        QStringLiteral("the window"));
}

} // namespace taldo::app::test
