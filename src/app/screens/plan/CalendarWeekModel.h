#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/models/PlanModel.h"

namespace taldo::app {

// What the week calendar shows of the plan model, rebuilt whenever a field
// it reads changes, and its commands: paging and picking a session's card.
// Main thread.
class CalendarWeekModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::PlanModel *plan READ plan WRITE setPlan NOTIFY planChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // { sessions, time, compliance: { text, tone } }, or null without totals.
    Q_PROPERTY(QVariant summary READ summary NOTIFY changed)
    // Seven columns, or none: see PlanViewData::column.
    Q_PROPERTY(QVariantList columns READ columns NOTIFY changed)

public:
    explicit CalendarWeekModel(QObject *parent = nullptr);

    PlanModel *plan() const { return m_plan; }
    void setPlan(PlanModel *plan);
    QString title() const { return m_title; }
    QVariant summary() const { return m_summary; }
    QVariantList columns() const { return m_columns; }

    Q_INVOKABLE void moveWeek(int weeks);
    Q_INVOKABLE void goToday();
    Q_INVOKABLE void select(const QString &id);

signals:
    void planChanged();
    void changed();

private:
    void rebuild();

    QPointer<PlanModel> m_plan;
    QString m_title;
    QVariant m_summary;
    QVariantList m_columns;
};

} // namespace taldo::app
