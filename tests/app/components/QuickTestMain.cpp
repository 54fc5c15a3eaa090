// The shared components under Qt Quick Test, offscreen, with the
// application's fonts; they need no app model.

#include "support/TestPaths.h"
#include "app/support/QmlImports.h"
#include "design/Fonts.h"

#include <QQmlEngine>
#include <QtQuickTest>

namespace taldo::app::test {

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")}); }
    void qmlEngineAvailable(QQmlEngine *engine) { QmlImports::addTo(*engine); }
};

} // namespace taldo::app::test

QUICK_TEST_MAIN_WITH_SETUP(components, taldo::app::test::Setup)

#include "QuickTestMain.moc"
