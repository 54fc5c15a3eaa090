/*
 * Turns an instant into day or clock text by converting its milliseconds to local time first and
 * then formatting with the C locale, which keeps the digits ASCII.
 */
#include "app/support/LocalDate.h"

#include <QDateTime>
#include <QLocale>

namespace taldo::app {
namespace {

QDateTime local(core::Instant at) { return QDateTime::fromMSecsSinceEpoch(at.unixMilliseconds()).toLocalTime(); }

} // namespace

std::string LocalDate::isoDay(core::Instant at)
{
    return QLocale::c().toString(local(at).date(), QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::string LocalDate::hourMinute(core::Instant at)
{
    return QLocale::c().toString(local(at).time(), QStringLiteral("HH:mm")).toStdString();
}

} // namespace taldo::app
