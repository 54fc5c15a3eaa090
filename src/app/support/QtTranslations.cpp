/*
 * Loads two Spanish Qt catalogues into the running application, each on its own, so one missing
 * leaves the other in use.
 */
#include "app/support/QtTranslations.h"

#include "runtime/LogCategories.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace taldo::app {

void QtTranslations::install()
{
    auto *app = QCoreApplication::instance();
    if (!app || app->property("taldoQtTranslations").toBool())
        return;
    // Set before loading, so a later call returns early even when no catalogue was found.
    app->setProperty("taldoQtTranslations", true);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtdeclarative"}) {
        // The application owns the translator, which must outlive this call.
        auto *translator = new QTranslator(app);
        if (translator->load(QStringLiteral("%1_es").arg(QLatin1String(catalogue)), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            qCInfo(runtime::lcApp) << "Qt's Spanish texts:" << catalogue << "not found in" << folder;
            delete translator;
        }
    }
}

} // namespace taldo::app
