#pragma once

// The application's main window in a test: loaded as main() loads it, and
// searched for what the athlete sees.

#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
#include "app/support/QmlImports.h"

#include <QList>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace taldo::app::test {

// Makes `app` and `session` the instances the views read, loads Main.qml in
// a new `engine` (any QML warning fails the test) and gives its window, or
// none when it did not load (which fails the test too).
inline QQuickWindow *loadMainWindow(AppModel &app, SessionModel &session,
                                    std::unique_ptr<QQmlApplicationEngine> &engine)
{
    SessionModel::setInstance(&session);
    AppModel::setInstance(&app);
    engine = std::make_unique<QQmlApplicationEngine>();
    QmlImports::addTo(*engine);
    QObject::connect(engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError> &warnings) {
        for (const auto &warning : warnings)
            ADD_FAILURE() << warning.toString().toStdString();
    });
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/Main.qml")));
    auto *window =
        engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    EXPECT_TRUE(window);
    return window;
}

// The first visible item under `root` that `match` accepts, depth first; the
// children of a hidden item are not looked at.
inline QQuickItem *findVisible(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    const std::function<QQuickItem *(QQuickItem *)> search = [&](QQuickItem *item) -> QQuickItem * {
        if (!item->isVisible())
            return nullptr;
        if (match(item))
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = search(child))
                return found;
        return nullptr;
    };
    return root ? search(root) : nullptr;
}

} // namespace taldo::app::test
