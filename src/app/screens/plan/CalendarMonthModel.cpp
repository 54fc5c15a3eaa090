/*
 * Exposes the month grid to QML as a title and a list of cells taken from a PlanModel. Signals
 * from the plan lead to rebuild(), which recomputes everything through CalendarMonth and emits
 * changed(); commands go to the plan and come back the same way.
 */
#include "app/screens/plan/CalendarMonthModel.h"

#include "app/screens/plan/CalendarMonth.h"
#include "app/screens/plan/PlanViewData.h"
#include "core/plan/PlanHelpers.h"

namespace taldo::app {

CalendarMonthModel::CalendarMonthModel(QObject *parent) : QObject(parent) {}

void CalendarMonthModel::setPlan(PlanModel *plan)
{
    if (plan == m_plan)
        return;
    // Without this the previous plan would go on triggering rebuilds.
    if (m_plan)
        disconnect(m_plan, nullptr, this, nullptr);
    m_plan = plan;
    // These signals must cover what the title and cells read; a new input to CalendarMonth::cell
    // needs its signal here, or the grid goes stale.
    if (plan)
        for (auto signal : {&PlanModel::monthChanged, &PlanModel::todayChanged, &PlanModel::weekStartChanged,
                            &PlanModel::plannedChanged, &PlanModel::doneChanged, &PlanModel::localDoneChanged})
            connect(plan, signal, this, &CalendarMonthModel::rebuild);
    emit planChanged();
    rebuild();
}

QStringList CalendarMonthModel::weekdayInitials()
{
    QStringList out;
    for (const auto initial : core::PlanHelpers::weekdayInitials)
        out.push_back(QString::fromUtf8(initial.data(), static_cast<qsizetype>(initial.size())));
    return out;
}

void CalendarMonthModel::tap(const QString &day)
{
    if (m_plan)
        CalendarMonth::tap(*m_plan, day.toStdString());
}

void CalendarMonthModel::moveMonth(int months)
{
    if (m_plan)
        m_plan->moveMonth(months);
}

void CalendarMonthModel::rebuild()
{
    m_title.clear();
    m_cells.clear();
    // With no plan, the title and cells stay cleared and changed() is still emitted.
    if (m_plan) {
        m_title = QString::fromStdString(CalendarMonth::title(*m_plan));
        for (const auto &cell : CalendarMonth::cells(*m_plan))
            m_cells.push_back(PlanViewData::cell(cell));
    }
    emit changed();
}

} // namespace taldo::app
