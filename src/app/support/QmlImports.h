#pragma once

class QQmlEngine;

namespace taldo::app {

// Where the application's QML modules (Taldo.Design, ...) are found: they
// are embedded under ":/qt/qml", which Qt 6.4's engines do not search yet.
class QmlImports {
public:
    QmlImports() = delete;

    static void addTo(QQmlEngine &engine);
};

} // namespace taldo::app
