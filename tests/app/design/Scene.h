#pragma once

// One component scene per case, drawn in a scheme and saved as PNG beside
// the test program (snapshots/<name>-<scheme>.png) for a look.

#include "app/support/Snapshot.h"
#include "design/Tokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace taldo::app::test {

inline const char *schemeName(design::ColorScheme scheme)
{
    return scheme == design::ColorScheme::dark ? "dark" : "light";
}

struct Scene {
    std::unique_ptr<Snapshot> snapshot;
    QImage image;

    // `body` goes inside an Item that fills the window and imports the design module.
    static Scene draw(const std::string &name, design::ColorScheme scheme, const QByteArray &body,
                      QSize size = QSize(480, 200))
    {
        Scene scene;
        scene.snapshot = std::make_unique<Snapshot>(size, scheme);
        const QByteArray qml = "import QtQuick\nimport QtQuick.Layouts\nimport Taldo.Design\n"
                               "Item {\n    id: page\n    property int presses: 0\n" + body + "\n}\n";
        const bool loaded = scene.snapshot->loadText(qml, QString::fromStdString(name + ".qml"));
        EXPECT_TRUE(loaded) << scene.snapshot->errors().join('\n').toStdString();
        if (!loaded)
            return scene;
        scene.image = scene.snapshot->grab().convertToFormat(QImage::Format_RGB32);
        const QString dir = QCoreApplication::applicationDirPath() + "/snapshots";
        QDir().mkpath(dir);
        scene.image.save(dir + "/" + QString::fromStdString(name) + "-" + schemeName(scheme) + ".png");
        return scene;
    }

    QQuickItem *item(const char *objectName) const
    {
        auto *found = snapshot->root()->findChild<QQuickItem *>(objectName);
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    // The item's rectangle in window pixels.
    static QRectF frame(QQuickItem *item)
    {
        return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }

    QColor pixel(QPointF at) const
    {
        return image.pixelColor(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    }

    // Whether some pixel inside `area` has `color`.
    bool contains(QRectF area, const QColor &color) const
    {
        for (int y = static_cast<int>(area.top()); y < static_cast<int>(area.bottom()); ++y)
            for (int x = static_cast<int>(area.left()); x < static_cast<int>(area.right()); ++x)
                if (image.pixelColor(x, y).rgb() == color.rgb())
                    return true;
        return false;
    }

    // A press and release of the left button at a window point.
    void click(QPointF at)
    {
        QQuickView &view = snapshot->view();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &event);
        }
    }

    int presses() const { return snapshot->root()->property("presses").toInt(); }
};

// Colours compare channel by channel within `tolerance`, opacity ignored.
inline testing::AssertionResult near(const QColor &actual, const QColor &expected, int tolerance = 2)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

// `over` with `top` painted on it at `opacity`.
inline QColor blend(const QColor &top, const QColor &over, double opacity)
{
    auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(mix(top.red(), over.red()), mix(top.green(), over.green()), mix(top.blue(), over.blue()));
}

inline constexpr design::ColorScheme bothSchemes[] = {design::ColorScheme::dark, design::ColorScheme::light};

} // namespace taldo::app::test
