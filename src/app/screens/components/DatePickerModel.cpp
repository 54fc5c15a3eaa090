/*
 * Keeps the picked day, the earliest day and the first of the month on show as dates, and turns
 * them to and from text at the edges. An invalid date stands for "none" throughout. Picking and
 * paging both end in show, which signals only a real change of month.
 */
#include "app/screens/components/DatePickerModel.h"

#include "app/support/SpokenDate.h"
#include "core/plan/PlanHelpers.h"

#include <QLocale>

namespace taldo::app {
namespace {

QDate firstOf(QDate day) { return QDate(day.year(), day.month(), 1); }

} // namespace

// Until a day or a minimum is given there is no day to start from; callers
// give one, so the month shown first is only a placeholder.
DatePickerModel::DatePickerModel(QObject *parent) : QObject(parent), m_shown(2001, 1, 1) {}

// The C locale keeps the format independent of the user's language; text that does not match gives
// an invalid date.
QDate DatePickerModel::read(const QString &day) { return QLocale::c().toDate(day, QStringLiteral("yyyy-MM-dd")); }

QString DatePickerModel::write(QDate day)
{
    return day.isValid() ? QLocale::c().toString(day, QStringLiteral("yyyy-MM-dd")) : QString();
}

QString DatePickerModel::day() const { return write(m_day); }

void DatePickerModel::setDay(const QString &day)
{
    const QDate d = read(day);
    // Dates are compared, not texts, so going from empty to unreadable text signals nothing.
    if (d == m_day)
        return;
    m_day = d;
    emit dayChanged();
    // Clearing the day leaves the month on show where it was.
    if (d.isValid())
        show(firstOf(d));
}

QString DatePickerModel::minimumDay() const { return write(m_minimum); }

void DatePickerModel::setMinimumDay(const QString &day)
{
    const QDate d = read(day);
    if (d == m_minimum)
        return;
    m_minimum = d;
    emit minimumDayChanged();
    // A minimum moves the month only while no day is picked.
    if (!m_day.isValid() && d.isValid())
        show(firstOf(d));
    // canGoBack depends on the minimum but notifies through shownChanged, so the signal is needed
    // even when the month stays.
    emit shownChanged();
}

QString DatePickerModel::title() const
{
    return QString::fromStdString(core::PlanHelpers::monthTitle(write(m_shown).toStdString()));
}

QStringList DatePickerModel::weekdayInitials()
{
    QStringList out;
    for (const auto initial : core::PlanHelpers::weekdayInitials)
        out.push_back(QString::fromUtf8(initial.data(), static_cast<qsizetype>(initial.size())));
    return out;
}

// The month is held as its first day: with a minimum of 15 March, 1 March is not later and stops
// paging, while 1 April still allows it.
bool DatePickerModel::canGoBack() const { return !m_minimum.isValid() || m_shown > m_minimum; }

QString DatePickerModel::isoOf(int year, int month, int day) { return write(QDate(year, month + 1, day)); }

QString DatePickerModel::spokenDay(const QString &day)
{
    return QString::fromStdString(SpokenDate::withYear(day.toStdString()));
}

bool DatePickerModel::isSelectable(const QString &day) const
{
    const QDate d = read(day);
    return d.isValid() && (!m_minimum.isValid() || d >= m_minimum);
}

bool DatePickerModel::isPicked(const QString &day) const { return m_day.isValid() && read(day) == m_day; }

bool DatePickerModel::pick(const QString &day)
{
    if (!isSelectable(day))
        return false;
    setDay(day);
    return true;
}

void DatePickerModel::previousMonth()
{
    if (canGoBack())
        show(m_shown.addMonths(-1));
}

void DatePickerModel::nextMonth() { show(m_shown.addMonths(1)); }

void DatePickerModel::show(QDate firstOfMonth)
{
    if (firstOfMonth == m_shown || !firstOfMonth.isValid())
        return;
    m_shown = firstOfMonth;
    emit shownChanged();
}

} // namespace taldo::app
