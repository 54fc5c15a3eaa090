#pragma once

// The main window read as a screen reader reads it: Qt's accessible tree of
// the window (the objects the platform's bridge hands to AT-SPI), walked in
// the test process. A window fails when a control a person works has no
// name, when a text a person reads is in no accessible name, description or
// text, or when a label the screen is to speak is not in the tree. Each
// fault names the item, where QML declared it and, for an item a shared
// component makes, where that component was placed.

#include "support/layout/LayoutWalk.h"

#include <QAccessible>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace taldo::app::test::a11y {

// What the reader has of one accessible object.
struct Spoken {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QString value;
    // All the reader says of it, case folded, blanks made single.
    QString said;
};

inline QString folded(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text.replace(QChar::Nbsp, u' ').replace(QChar(0x202F), u' ');
    return text.replace(blanks, QStringLiteral(" ")).trimmed().toCaseFolded();
}

// Every object of the window's accessible tree, by the object it stands for.
inline QHash<const QObject *, Spoken> treeOf(QQuickWindow &window)
{
    QHash<const QObject *, Spoken> out;
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || !iface->isValid() || depth > 200)
            return;
        if (QObject *object = iface->object(); object && !out.contains(object)) {
            Spoken s;
            s.role = iface->role();
            s.name = iface->text(QAccessible::Name);
            s.description = iface->text(QAccessible::Description);
            s.value = iface->text(QAccessible::Value);
            if (s.value.isEmpty())
                if (QAccessibleTextInterface *text = iface->textInterface())
                    s.value = text->text(0, text->characterCount());
            s.said = folded(s.name + u'\n' + s.description + u'\n' + s.value);
            out.insert(object, s);
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(&window), 0);
    return out;
}

// Where QML declared the item, and where the shared component that made it
// was placed: "Chip.qml:18 in HomeView.qml:120".
inline QString placeOf(const QQuickItem *item)
{
    const QString own = layoutwalk::declaredAt(item);
    const QString file = own.section(u':', 0, 0);
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        const QString at = layoutwalk::declaredAt(a);
        if (at != QStringLiteral("?") && at.section(u':', 0, 0) != file)
            return own + QStringLiteral(" in ") + at;
    }
    return own;
}

inline bool shows(const QQuickItem *item)
{
    for (const QQuickItem *a = item; a; a = a->parentItem())
        if (!a->isVisible() || a->opacity() <= 0.0)
            return false;
    return item->width() > 0 && item->height() > 0;
}

// A control a person works: a button of any kind, a field or editor, a
// combo, a slider, a spin box.
inline bool isControl(const QQuickItem *item)
{
    for (const char *type : {"QQuickAbstractButton", "QQuickComboBox", "QQuickSlider", "QQuickRangeSlider",
                             "QQuickSpinBox", "QQuickDial"})
        if (item->inherits(type))
            return true;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    return false;
}

// The item lies inside a control (a combo's field, a button's content).
inline const QQuickItem *enclosingControl(const QQuickItem *item)
{
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem())
        if (isControl(a))
            return a;
    return nullptr;
}

// An item that takes a press without being a control: a press area, an item
// with a tap handler.
inline bool takesPressesAside(const QQuickItem *item)
{
    if (!layoutwalk::tapHandlers(item).empty())
        return true;
    return item->inherits("QQuickMouseArea") && layoutwalk::takesPresses(item);
}

inline bool pressable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::ListItem:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Cell:
    case QAccessible::ButtonMenu:
        return true;
    default:
        return false;
    }
}

// The nearest object of the tree at or above the item.
inline const QQuickItem *exposedAt(const QQuickItem *item, const QHash<const QObject *, Spoken> &tree)
{
    for (const QQuickItem *a = item; a; a = a->parentItem())
        if (tree.contains(a))
            return a;
    return nullptr;
}

// The item carries `Accessible.ignored: true`: a part of an element that
// speaks for it as a whole.
inline bool ignoredByReader(const QQuickItem *item)
{
    for (const QObject *child : item->children())
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("ignored").toBool();
    return false;
}

// The text belongs to an element that merges its parts into one label: an
// item between it and the nearest object of the tree is ignored.
inline bool mergedAway(const QQuickItem *text, const QQuickItem *exposed)
{
    for (const QQuickItem *a = text; a && a != exposed; a = a->parentItem())
        if (ignoredByReader(a))
            return true;
    return false;
}

// Every fault of the window's tree: an unnamed control, a press area
// outside any named button, a text the reader never gets.
inline QStringList treeFaults(QQuickWindow &window)
{
    const QHash<const QObject *, Spoken> tree = treeOf(window);
    QStringList faults;
    const auto fault = [&](const QQuickItem *item, const QString &what) {
        faults.append(QStringLiteral("%1 (%2): %3").arg(layoutwalk::describe(item), placeOf(item), what));
    };
    static const QRegularExpression readable(QStringLiteral("[\\p{L}\\p{N}]"));
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!shows(item))
            return;
        if (isControl(item) && !enclosingControl(item)) {
            const auto found = tree.constFind(item);
            if (found == tree.constEnd()) {
                const QQuickItem *at = exposedAt(item, tree);
                fault(item, at ? QStringLiteral("a control missing from the accessible tree, hidden in %1 (role %2)")
                                     .arg(layoutwalk::describe(at))
                                     .arg(int(tree.value(at).role))
                               : QStringLiteral("a control missing from the accessible tree"));
            }
            else if (found->name.trimmed().isEmpty())
                fault(item, QStringLiteral("a control without an accessible name"));
            else if (found->name.trimmed().endsWith(u':'))
                fault(item, QStringLiteral("a control whose name lacks what it acts on (“%1”)").arg(found->name));
        } else if (takesPressesAside(item) && !enclosingControl(item)) {
            const QQuickItem *at = exposedAt(item, tree);
            if (!at || !pressable(tree.value(at).role) || tree.value(at).name.trimmed().isEmpty())
                fault(item, QStringLiteral("takes presses but is in no named button of the accessible tree"));
        }
        // A text of a control is read as the control's name: exposed again
        // inside it, the reader says it twice.
        if (tree.contains(item) && tree.value(item).role == QAccessible::StaticText && item->parentItem())
            if (const QQuickItem *holder = exposedAt(item->parentItem(), tree);
                holder && holder != item && (isControl(holder) || pressable(tree.value(holder).role)) &&
                !tree.value(item).name.isEmpty() && folded(tree.value(holder).name) == folded(tree.value(item).name))
                fault(item, QStringLiteral("read a second time inside %1").arg(layoutwalk::describe(holder)));
        const bool readOnlyEdit = item->inherits("QQuickTextEdit") && item->property("readOnly").toBool();
        if ((item->inherits("QQuickText") && !item->inherits("QQuickPlaceholderText")) || readOnlyEdit) {
            const QString text = layoutwalk::plainText(item);
            if (text.contains(readable)) {
                const QQuickItem *at = exposedAt(item, tree);
                if ((!at || !tree.value(at).said.contains(folded(text))) && !mergedAway(item, at))
                    fault(item, at ? QStringLiteral("a text in none of what the reader says of %1 (“%2”)")
                                         .arg(layoutwalk::typeName(at), layoutwalk::shortText(tree.value(at).name))
                                   : QStringLiteral("a text the reader never gets"));
            }
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window.contentItem());
    faults.removeDuplicates();
    return faults;
}

// A label the screen is to speak: a pattern over the whole name of some
// object of the tree, and what it stands for.
struct Label {
    QString pattern;
    QString what;
};

// The labels of `wanted` that no object of the window's tree carries.
inline QStringList missingLabels(QQuickWindow &window, const std::vector<Label> &wanted)
{
    const QHash<const QObject *, Spoken> tree = treeOf(window);
    QStringList faults;
    for (const Label &label : wanted) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(label.pattern));
        const bool found = std::any_of(tree.begin(), tree.end(), [&](const Spoken &s) {
            return pattern.match(s.name).hasMatch();
        });
        if (!found)
            faults.append(QStringLiteral("no accessible object named like “%1” (%2)").arg(label.pattern, label.what));
    }
    return faults;
}

} // namespace taldo::app::test::a11y
