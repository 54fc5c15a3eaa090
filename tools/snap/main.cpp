// taldo-snap: draws one QML file offscreen with the software renderer and
// saves it as PNG, in the dark scheme, the light one, or both.
//
//   taldo-snap [--scheme dark|light|both] [--size WIDTHxHEIGHT] [--out PREFIX] FILE.qml
//
// Without --size the picture has the size the file gives its root item, or
// 800x600 when it gives none.
// The file may import Taldo.Design and Taldo.App (whose models are made but
// not started: no partition is opened); the application's fonts are
// registered first. Writes PREFIX-dark.png and/or PREFIX-light.png (PREFIX defaults to
// the file's path without ".qml").

#include "app/models/AppModel.h"
#include "app/session/SessionModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSize>

#include <cstdio>
#include <vector>

using taldo::app::Snapshot;
using taldo::design::ColorScheme;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Snapshot::useSoftwareRenderer();
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws a QML file offscreen and saves it as PNG."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scheme"), QStringLiteral("dark, light or both (default)."),
                      QStringLiteral("scheme"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size (default: the root item's, else 800x600)."),
                      QStringLiteral("WxH"), QStringLiteral("800x600")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Output path without the scheme suffix."),
                      QStringLiteral("prefix")});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The QML file to draw."));
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const QString schemeName = parser.value(QStringLiteral("scheme"));
    bool widthOk = false;
    bool heightOk = false;
    const QSize windowSize = size.size() == 2 ? QSize(size[0].toInt(&widthOk), size[1].toInt(&heightOk)) : QSize();
    if (files.size() != 1 || !widthOk || !heightOk || windowSize.isEmpty()
        || (schemeName != QLatin1String("dark") && schemeName != QLatin1String("light")
            && schemeName != QLatin1String("both"))) {
        parser.showHelp(2);
    }

    const QFileInfo file(files.front());
    const QString prefix = parser.isSet(QStringLiteral("out"))
                               ? parser.value(QStringLiteral("out"))
                               : file.dir().filePath(file.completeBaseName());
    std::vector<std::pair<ColorScheme, QString>> schemes;
    if (schemeName != QLatin1String("light"))
        schemes.emplace_back(ColorScheme::dark, QStringLiteral("dark"));
    if (schemeName != QLatin1String("dark"))
        schemes.emplace_back(ColorScheme::light, QStringLiteral("light"));

    taldo::design::Fonts::register_();
    taldo::app::AppEnvironment env = taldo::app::AppEnvironment::system();
    taldo::app::SessionModel session(env);
    taldo::app::AppModel model(std::move(env), session);
    taldo::app::SessionModel::setInstance(&session);
    taldo::app::AppModel::setInstance(&model);
    for (const auto &[scheme, name] : schemes) {
        Snapshot snapshot(windowSize, scheme);
        if (!snapshot.load(QUrl::fromLocalFile(file.absoluteFilePath()))) {
            for (const QString &error : snapshot.errors())
                std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (!parser.isSet(QStringLiteral("size")) && !snapshot.declaredSize().isEmpty()) {
            // The offscreen window reports its new size later: the root takes it now.
            snapshot.view().resize(snapshot.declaredSize());
            snapshot.root()->setSize(snapshot.declaredSize());
        }
        const QString out = prefix + QLatin1Char('-') + name + QStringLiteral(".png");
        if (!snapshot.grab().save(out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        std::printf("%s\n", qPrintable(out));
    }
    return 0;
}
