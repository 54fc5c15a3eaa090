/*
 * Finds and registers the font files, and builds the fonts the interface asks for. register_
 * passes candidateDirectories through fontURLs, adds each file to Qt's font database and records
 * its families in a set guarded by a mutex. display and text look in that set on every call, so a
 * font built before registration keeps the default family and the fallback weight. mono and serif
 * name their family without that check and rely on a style hint if it is missing.
 */
#include "design/Fonts.h"

#include "design/TrainerDesignModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace taldo::design {

namespace {

QString qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont sized(double size)
{
    QFont font;
    // Pixel sizes are whole; halves round away from zero, and a font is never empty.
    const double rounded = std::isfinite(size) ? std::round(size) : 1.0;
    // Clamping comes before the cast because converting a double outside int's range is undefined.
    font.setPixelSize(static_cast<int>(std::clamp(rounded, 1.0, 4096.0)));
    return font;
}

// The families register_ has added. Asking the font database instead costs
// a platform alias lookup on every call, and faces are built on every text
// binding.
std::mutex registeredMutex;
std::set<QString> registeredFamilies;

bool isRegistered(const QString &family)
{
    const std::lock_guard lock(registeredMutex);
    return registeredFamilies.count(family) != 0;
}

QFont::Weight qtWeight(int axisValue)
{
    // The cast works because Qt 6 numbers its font weights on the same 100 to 900 scale.
    return static_cast<QFont::Weight>(std::clamp(axisValue, 100, 900));
}

// The family at the weight's axis value, or the default font at its
// fallback weight when the family is not registered.
QFont weighted(std::string_view family, double size, FontWeight weight)
{
    QFont font = sized(size);
    const int axis = Fonts::axisValue(weight);
    const QString name = qstring(family);
    if (isRegistered(name)) {
        font.setFamilies({name});
        font.setWeight(qtWeight(axis));
    } else {
        // The round trip through fallbackWeight narrows the range to 300 to 700: black (900)
        // becomes bold (700) and thin (100) becomes light (300).
        font.setWeight(qtWeight(Fonts::axisValue(Fonts::fallbackWeight(axis))));
    }
    return font;
}

} // namespace

int Fonts::axisValue(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight:
        return 200;
    case FontWeight::thin:
        return 100;
    case FontWeight::light:
        return 300;
    case FontWeight::regular:
        return 400;
    case FontWeight::medium:
        return 500;
    case FontWeight::semibold:
        return 600;
    case FontWeight::bold:
        return 700;
    case FontWeight::heavy:
        return 800;
    case FontWeight::black:
        return 900;
    }
    // Reached only by a value outside the enumeration.
    return 400;
}

FontWeight Fonts::fallbackWeight(int axisValue)
{
    // Each limit lies halfway between two hundreds, so an axis value goes to the nearest weight,
    // with light and bold taking in everything beyond them.
    if (axisValue < 250)
        return FontWeight::light;
    if (axisValue < 450)
        return FontWeight::regular;
    if (axisValue < 550)
        return FontWeight::medium;
    if (axisValue < 650)
        return FontWeight::semibold;
    return FontWeight::bold;
}

QFont Fonts::display(double size, FontWeight weight)
{
    return weighted(displayFamily, size, weight);
}

QFont Fonts::text(double size, FontWeight weight)
{
    return weighted(textFamily, size, weight);
}

std::string_view Fonts::monoFace(FontWeight weight)
{
    return axisValue(weight) >= 500 ? mediumMono : regularMono;
}

QFont Fonts::mono(double size, FontWeight weight)
{
    QFont font = sized(size);
    font.setFamilies({qstring(monoFamily)});
    font.setStyleHint(QFont::Monospace);
    // Deciding through monoFace keeps the drawn weight in step with the face it reports: semibold,
    // bold and heavier all come out as Medium.
    font.setWeight(monoFace(weight) == mediumMono ? QFont::Medium : QFont::Normal);
    return font;
}

QFont Fonts::serif(double size, bool italic)
{
    QFont font = sized(size);
    font.setFamilies({qstring(serifFamily)});
    font.setStyleHint(QFont::Serif);
    font.setItalic(italic);
    return font;
}

std::vector<QString> Fonts::candidateDirectories()
{
    std::vector<QString> directories{QStringLiteral(":/fonts")};
    // applicationDirPath needs an application object, so without one the climb is skipped.
    if (QCoreApplication::instance() != nullptr) {
        QDir dir(QCoreApplication::applicationDirPath());
        // The executable's own directory is the first of the eight tried.
        for (int tried = 0; tried < 8; ++tried) {
            const QString fonts = dir.filePath(QStringLiteral("resources/fonts"));
            if (QFileInfo(fonts).isDir()) {
                directories.push_back(fonts);
                break;
            }
            // Fails at the root of the file system, which ends the climb early.
            if (!dir.cdUp())
                break;
        }
    }
    // This may repeat the directory found by the climb; that does no harm, because fontURLs uses
    // only one directory.
    if (const auto root = TrainerDesignModule::repoRoot())
        directories.push_back(QDir(*root).filePath(QStringLiteral("resources/fonts")));
    return directories;
}

std::vector<QString> Fonts::fontURLs(const std::vector<QString> &directories)
{
    for (const QString &directory : directories) {
        std::vector<QString> files;
        const auto entries = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
        for (const QFileInfo &entry : entries)
            if (entry.suffix().toLower() == QLatin1String("ttf"))
                files.push_back(entry.absoluteFilePath());
        // Returning here keeps files of different directories from mixing. Sorting makes the
        // registration order independent of the order in which the file system lists them.
        if (!files.empty()) {
            std::sort(files.begin(), files.end());
            return files;
        }
    }
    return {};
}

std::int64_t Fonts::register_()
{
    return register_(candidateDirectories());
}

std::int64_t Fonts::register_(const std::vector<QString> &directories)
{
    std::int64_t count = 0;
    for (const QString &file : fontURLs(directories)) {
        const int id = QFontDatabase::addApplicationFont(file);
        // The database refused the file; the rest are still tried and the count leaves it out.
        if (id == -1)
            continue;
        ++count;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // Taken per file and only after the database calls, so isRegistered waits for no more than
        // an insertion. Several weights of one family collapse into a single entry, which is why
        // the count is of files, not families.
        const std::lock_guard lock(registeredMutex);
        registeredFamilies.insert(families.begin(), families.end());
    }
    return count;
}

} // namespace taldo::design
