#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/models/PlanModel.h"

namespace taldo::app {

// What the month grid shows of the plan model, rebuilt whenever a field it
// reads changes, and its commands: a tap on a day and the two paging links.
// Main thread.
class CalendarMonthModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::PlanModel *plan READ plan WRITE setPlan NOTIFY planChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QStringList weekdayInitials READ weekdayInitials CONSTANT)
    // 42 cells, or none: see PlanViewData::cell.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)

public:
    explicit CalendarMonthModel(QObject *parent = nullptr);

    PlanModel *plan() const { return m_plan; }
    void setPlan(PlanModel *plan);
    QString title() const { return m_title; }
    static QStringList weekdayInitials();
    QVariantList cells() const { return m_cells; }

    Q_INVOKABLE void tap(const QString &day);
    // Moves the month; the view then tells its host (which refreshes).
    Q_INVOKABLE void moveMonth(int months);

signals:
    void planChanged();
    void changed();

private:
    void rebuild();

    QPointer<PlanModel> m_plan;
    QString m_title;
    QVariantList m_cells;
};

} // namespace taldo::app
