/*
 * Exposes the week calendar to QML as a title, an optional summary and a list of columns. Signals
 * from the plan lead to rebuild(), which recomputes all three through CalendarWeek and emits one
 * changed(). Paging and selection go to the plan and show up here only through its signals.
 */
#include "app/screens/plan/CalendarWeekModel.h"

#include "app/screens/plan/CalendarWeek.h"
#include "app/screens/plan/PlanViewData.h"

namespace taldo::app {

CalendarWeekModel::CalendarWeekModel(QObject *parent) : QObject(parent) {}

void CalendarWeekModel::setPlan(PlanModel *plan)
{
    if (plan == m_plan)
        return;
    // Without this the previous plan would go on triggering rebuilds.
    if (m_plan)
        disconnect(m_plan, nullptr, this, nullptr);
    m_plan = plan;
    // The list mirrors what CalendarWeek reads, down to the selection, cached programs and FTP
    // used by the cards. A new input there needs its signal here.
    if (plan)
        for (auto signal : {&PlanModel::weekStartChanged, &PlanModel::todayChanged, &PlanModel::plannedChanged,
                            &PlanModel::doneChanged, &PlanModel::weeksChanged, &PlanModel::selectedIdChanged,
                            &PlanModel::cachedProgramsChanged, &PlanModel::ftpChanged, &PlanModel::localDoneChanged,
                            &PlanModel::coveredChanged})
            connect(plan, signal, this, &CalendarWeekModel::rebuild);
    emit planChanged();
    rebuild();
}

void CalendarWeekModel::moveWeek(int weeks)
{
    if (m_plan)
        m_plan->moveWeek(weeks);
}

void CalendarWeekModel::goToday()
{
    if (m_plan)
        m_plan->goToday();
}

void CalendarWeekModel::select(const QString &id)
{
    if (m_plan)
        m_plan->setSelectedIdText(id);
}

void CalendarWeekModel::rebuild()
{
    m_title.clear();
    // An invalid QVariant stands for no summary, so a week without totals doesn't keep the row of
    // the week shown before.
    m_summary = QVariant();
    m_columns.clear();
    if (m_plan) {
        m_title = QString::fromStdString(CalendarWeek::title(*m_plan));
        if (const auto summary = CalendarWeek::summary(*m_plan))
            m_summary = PlanViewData::summary(*summary);
        for (const auto &column : CalendarWeek::columns(*m_plan))
            m_columns.push_back(PlanViewData::column(column));
    }
    emit changed();
}

} // namespace taldo::app
