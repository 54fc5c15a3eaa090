#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// The rules of the day picker: the picked day as "yyyy-MM-dd", the month on
// show and its paging, and an optional earliest day that can be picked.
// Main thread.
class DatePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The picked day; empty or unreadable text picks nothing.
    Q_PROPERTY(QString day READ day WRITE setDay NOTIFY dayChanged)
    // The earliest day that can be picked; empty for none.
    Q_PROPERTY(QString minimumDay READ minimumDay WRITE setMinimumDay NOTIFY minimumDayChanged)
    // The month on show: its year and its month counted from 0 (January).
    Q_PROPERTY(int year READ year NOTIFY shownChanged)
    Q_PROPERTY(int month READ month NOTIFY shownChanged)
    // "marzo 2024".
    Q_PROPERTY(QString title READ title NOTIFY shownChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY shownChanged)
    // "L", "M", "M", "J", "V", "S", "D".
    Q_PROPERTY(QStringList weekdayInitials READ weekdayInitials CONSTANT)

public:
    explicit DatePickerModel(QObject *parent = nullptr);

    QString day() const;
    void setDay(const QString &day);
    QString minimumDay() const;
    void setMinimumDay(const QString &day);
    int year() const { return m_shown.year(); }
    int month() const { return m_shown.month() - 1; }
    QString title() const;
    bool canGoBack() const;
    static QStringList weekdayInitials();

    // "yyyy-MM-dd" of a day given as MonthGrid counts it (month from 0).
    Q_INVOKABLE static QString isoOf(int year, int month, int day);
    Q_INVOKABLE bool isSelectable(const QString &day) const;
    // A day as the screen reader says it, "martes 29 de diciembre de 2026".
    Q_INVOKABLE static QString spokenDay(const QString &day);
    Q_INVOKABLE bool isPicked(const QString &day) const;
    // Picks a selectable day and shows its month; false otherwise.
    Q_INVOKABLE bool pick(const QString &day);
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();

    static QDate read(const QString &day);
    static QString write(QDate day);

signals:
    void dayChanged();
    void minimumDayChanged();
    void shownChanged();

private:
    void show(QDate firstOfMonth);

    QDate m_day;
    QDate m_minimum;
    QDate m_shown;  // first day of the month on show
};

} // namespace taldo::app
