#pragma once

#include "design/ColorScheme.h"

#include <QImage>
#include <QQuickView>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <memory>

class QQuickItem;

namespace taldo::app {

// One QML scene drawn offscreen by the software renderer, for pictures of
// screens and components and for tests that look at pixels. The page is
// painted bg-000 and the shared components follow `scheme`. Call
// useSoftwareRenderer() once before the first window of the process.
class Snapshot {
public:
    Snapshot(QSize size, design::ColorScheme scheme);
    ~Snapshot();

    static void useSoftwareRenderer();

    // Loads a QML file, or QML text (`name` only labels errors). The root
    // item is sized to the view. False with errors() when it does not load.
    bool load(const QUrl &file);
    bool loadText(const QByteArray &qml, const QString &name = QStringLiteral("snapshot.qml"));

    QQuickView &view() { return *view_; }
    QQuickItem *root() const;
    // The root item's size as the file sets it, before the view sizes it
    // (empty when the file sets none).
    QSize declaredSize() const { return declared_; }
    QStringList errors() const { return errors_; }

    // Lays the scene out and draws one frame.
    QImage grab();

private:
    bool finish(class QQmlComponent &component, const QUrl &url);

    std::unique_ptr<QQuickView> view_;
    design::ColorScheme scheme_;
    QStringList errors_;
    QSize declared_;
};

} // namespace taldo::app
