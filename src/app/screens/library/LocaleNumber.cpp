/*
 * Turns numbers into field text and back through the default QLocale, so what a field shows can be
 * read again while the locale stays the same.
 */
#include "app/screens/library/LocaleNumber.h"

#include <QLocale>

#include <cmath>

namespace taldo::app {

QString LocaleNumber::text(double value) { return QLocale().toString(value, 'f', QLocale::FloatingPointShortest); }

std::optional<double> LocaleNumber::read(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString LocaleNumber::wholeText(std::int64_t value) { return QLocale().toString(static_cast<qlonglong>(value)); }

std::optional<std::int64_t> LocaleNumber::readWhole(const QString &text)
{
    bool ok = false;
    const qlonglong value = QLocale().toLongLong(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace taldo::app
