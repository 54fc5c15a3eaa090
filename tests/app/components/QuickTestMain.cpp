// The shared components under Qt Quick Test, offscreen, with the
// application's fonts; they need no app model. The layout walk is there
// for them as `layoutCheck`.

#include "support/TestPaths.h"
#include "app/support/QmlImports.h"
#include "design/Fonts.h"
#include "support/layout/LayoutCheck.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace taldo::app::test {

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")}); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlImports::addTo(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("layoutCheck"), &layoutCheck);
    }

private:
    LayoutCheck layoutCheck;
};

} // namespace taldo::app::test

QUICK_TEST_MAIN_WITH_SETUP(components, taldo::app::test::Setup)

#include "QuickTestMain.moc"
