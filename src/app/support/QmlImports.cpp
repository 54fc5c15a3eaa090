/*
 * Adds the embedded resource folder to an engine's QML import path.
 */
#include "app/support/QmlImports.h"

#include <QQmlEngine>

namespace taldo::app {

void QmlImports::addTo(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace taldo::app
