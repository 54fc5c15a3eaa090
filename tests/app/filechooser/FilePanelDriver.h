#pragma once

#include "app/support/Snapshot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace taldo::app::test {

// The window's own file panel as the athlete meets it: the application's
// FilePanel in a window drawn offscreen, worked through the panel's own
// list, fields and buttons. Make it after the environment's panels, so that
// it answers their dialog chooser.
class FilePanelDriver {
public:
    // `imports`: the folders searched for QML modules, when not the engine's own.
    explicit FilePanelDriver(const std::optional<QStringList> &imports = std::nullopt)
    {
        if (imports)
            page.view().engine()->setImportPathList(*imports);
        QObject::connect(page.view().engine(), &QQmlEngine::warnings, [](const QList<QQmlError> &warnings) {
            for (const auto &warning : warnings)
                ADD_FAILURE() << warning.toString().toStdString();
        });
        EXPECT_TRUE(page.loadText("import QtQuick\nimport Taldo.App\n"
                                  "Item { FilePanel { mainWindow: Window.window } }"))
            << page.errors().join(u'\n').toStdString();
        panel = page.root()->findChild<QObject *>(QStringLiteral("filePanel"));
        EXPECT_NE(panel, nullptr);
    }

    // Runs the event loop until `done` holds; a minute only keeps a broken
    // test from hanging (the folder list is read on a thread of its own).
    static bool until(const std::function<bool()> &done)
    {
        const QDeadlineTimer guard(60'000);
        while (!done() && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return done();
    }

    // The panel's sheet, once a request has loaded it, and its state.
    QObject *sheet() const { return panel ? panel->property("sheet").value<QObject *>() : nullptr; }
    QObject *state() const { return sheet() ? sheet()->property("panelState").value<QObject *>() : nullptr; }
    bool isOpen() const { return sheet() && sheet()->property("visible").toBool(); }
    QString title() const { return state()->property("title").toString(); }
    QUrl folder() const { return state()->property("folder").toUrl(); }

    // The panel's item named `name`, with `property` equal to `value`
    // when one is given.
    QQuickItem *item(const QString &name, const char *property = nullptr, const QVariant &value = {})
    {
        QQuickItem *found = nullptr;
        visit(page.view().contentItem(), [&](QQuickItem *item) {
            if (!found && item->isVisible() && item->objectName() == name &&
                (!property || item->property(property) == value))
                found = item;
        });
        return found;
    }
    // The visible button titled `text`.
    QQuickItem *button(const QString &text)
    {
        QQuickItem *found = nullptr;
        visit(page.view().contentItem(), [&](QQuickItem *item) {
            if (!found && item->isVisible() && item->inherits("QQuickAbstractButton") &&
                item->property("text").toString() == text)
                found = item;
        });
        return found;
    }

    // The visible item showing `text` (a label, a button).
    QQuickItem *showing(const QString &text)
    {
        QQuickItem *found = nullptr;
        visit(page.view().contentItem(), [&](QQuickItem *item) {
            if (!found && item->isVisible() && item->property("text").toString() == text)
                found = item;
        });
        return found;
    }

    // The names of the files and folders the panel's list shows, once they
    // are `expected` (its folder is read on a thread of its own).
    QStringList listed(const QStringList &expected)
    {
        QStringList names;
        until([&] {
            names = listed();
            return names == expected;
        });
        return names;
    }
    QStringList listed()
    {
        QStringList names;
        if (QQuickItem *list = item(QStringLiteral("filePanelList"))) {
            visit(list, [&](QQuickItem *item) {
                if (item->isVisible() && item->inherits("QQuickAbstractButton") &&
                    item->property("fileName").isValid())
                    names.append(item->property("fileName").toString());
            });
        }
        names.sort();
        return names;
    }

    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(&page.view(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Clicks the file `name` in the panel's list once the list shows it.
    void choose(const QString &name)
    {
        ASSERT_TRUE(until([&] { return item(QStringLiteral("filePanelList")) != nullptr; }));
        QQuickItem *list = item(QStringLiteral("filePanelList"));
        ASSERT_TRUE(until([&] { return rowOf(list, name) != nullptr; })) << name.toStdString() << " is not listed";
        click(rowOf(list, name));
    }
    // Clicks the button titled `text` (the confirming one, or "Cancelar").
    void press(const QString &text)
    {
        ASSERT_TRUE(until([&] { return button(text) != nullptr; })) << "no button " << text.toStdString();
        click(button(text));
    }
    // Types `text` over the name field's, as the keyboard does, and
    // presses Return there.
    void typeName(const QString &text)
    {
        QQuickItem *field = item(QStringLiteral("filePanelName"));
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        for (const QChar c : text)
            QTest::keyClick(&page.view(), c.toLatin1());
        QTest::keyClick(&page.view(), Qt::Key_Return);
    }

    Snapshot page{QSize(900, 640), design::ColorScheme::dark};
    QObject *panel = nullptr;

private:
    static void visit(QQuickItem *item, const std::function<void(QQuickItem *)> &fn)
    {
        fn(item);
        for (QQuickItem *child : item->childItems())
            visit(child, fn);
    }
    QQuickItem *rowOf(QQuickItem *list, const QString &name) const
    {
        QQuickItem *found = nullptr;
        visit(list, [&](QQuickItem *item) {
            if (!found && item->property("fileName").toString() == name && item->inherits("QQuickAbstractButton"))
                found = item;
        });
        return found;
    }
};

} // namespace taldo::app::test
