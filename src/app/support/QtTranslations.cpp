#include "app/support/QtTranslations.h"

#include "runtime/LogCategories.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <string_view>

namespace taldo::app {

namespace {

// The texts of Qt's own file dialog (drawn over the window) that Qt's
// Spanish catalogue does not carry.
class DialogTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        struct Text {
            std::string_view context;
            std::string_view source;
            const char *spanish;
        };
        static constexpr Text texts[] = {
            {"FileDialog", "File name", "Nombre del archivo"},
            {"FileDialog", "Filter", "Filtro"},
        };
        if (!context || !sourceText)
            return {};
        for (const auto &text : texts) {
            if (text.context == context && text.source == sourceText)
                return QString::fromUtf8(text.spanish);
        }
        return {};
    }
};

} // namespace

void QtTranslations::install()
{
    auto *app = QCoreApplication::instance();
    if (!app || app->property("taldoQtTranslations").toBool())
        return;
    app->setProperty("taldoQtTranslations", true);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtdeclarative"}) {
        auto *translator = new QTranslator(app);
        if (translator->load(QStringLiteral("%1_es").arg(QLatin1String(catalogue)), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            qCInfo(runtime::lcApp) << "Qt's Spanish texts:" << catalogue << "not found in" << folder;
            delete translator;
        }
    }
    QCoreApplication::installTranslator(new DialogTexts(app));
}

} // namespace taldo::app
