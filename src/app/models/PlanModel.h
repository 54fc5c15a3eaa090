#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/models/CalendarSession.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanCalendarPlanned.h"
#include "api/models/PlanWeek.h"
#include "core/support/Instant.h"
#include "store/CacheEntry.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taldo::app {

class AppModel;

// The state of the plan screen: the month and week shown, the selected
// planned session, and what the cached training calendars hold (planned and
// done sessions by day, week totals, covered ranges), with the downloaded
// programs, the sessions ridden here lately and the FTP.
// Main thread. Each field notifies its own signal, and only when its value
// changes; `covered` notifies on every assignment.
class PlanModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the plan screen")

    Q_PROPERTY(QString selectedId READ selectedIdText WRITE setSelectedIdText NOTIFY selectedIdChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)

public:
    enum class Tab { calendar, tests };

    struct Range {
        std::string from;
        std::string to;
        friend bool operator==(const Range &, const Range &) = default;
    };

    using PlannedByDay = std::map<std::string, std::vector<api::PlanCalendarPlanned>>;
    using DoneByDay = std::map<std::string, std::vector<api::CalendarSession>>;
    using WeeksByStart = std::map<std::string, api::PlanWeek>;

    // What the cached calendars say once laid over each other, oldest fetch
    // first: the newest fetch decides everything inside its own range.
    struct Merged {
        PlannedByDay planned;
        DoneByDay done;
        WeeksByStart weeks;
        std::vector<Range> covered;
        std::optional<core::Instant> fetchedAt;
    };
    // `calendars` in fetch order, oldest first.
    static Merged merge(const std::vector<store::CacheEntry<api::PlanCalendar>> &calendars);

    // Today, its month and its week, from the local day of `now`.
    explicit PlanModel(core::Instant now, QObject *parent = nullptr);

    Tab tab() const { return m_tab; }
    const std::string &today() const { return m_today; }
    const std::string &month() const { return m_month; }
    const std::string &weekStart() const { return m_weekStart; }
    const std::optional<std::string> &selectedId() const { return m_selectedId; }
    const PlannedByDay &planned() const { return m_planned; }
    const DoneByDay &done() const { return m_done; }
    const WeeksByStart &weeks() const { return m_weeks; }
    const std::vector<Range> &covered() const { return m_covered; }
    const std::set<std::string> &cachedPrograms() const { return m_cachedPrograms; }
    const std::set<std::string> &localDone() const { return m_localDone; }
    std::optional<double> ftp() const { return m_ftp; }
    std::optional<core::Instant> fetchedAt() const { return m_fetchedAt; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<std::string> &problem() const { return m_problem; }

    void setTab(Tab tab);
    void setToday(std::string today);
    void setMonth(std::string month);
    void setWeekStart(std::string weekStart);
    void setSelectedId(std::optional<std::string> id);
    void setPlanned(PlannedByDay planned);
    void setDone(DoneByDay done);
    void setWeeks(WeeksByStart weeks);
    void setCovered(std::vector<Range> covered);
    void setCachedPrograms(std::set<std::string> keys);
    void setLocalDone(std::set<std::string> ids);
    void setFtp(std::optional<double> ftp);
    void setFetchedAt(std::optional<core::Instant> at);
    void setIsLoading(bool loading);
    void setProblem(std::optional<std::string> problem);

    // Rebuilds the calendar data, the FTP, the downloaded programs and the
    // sessions ridden here in the last 7 days from the cache; no network.
    QCoro::Task<void> load(AppModel &app);
    // Loads, pulls the shown month grid's calendar when the cache does not
    // cover it yet (or when forced) and the server may be asked, then loads
    // again. `stop` ends it early.
    QCoro::Task<void> refresh(AppModel &app, bool force, std::stop_token stop = {});

    // Whether some covered range holds the day.
    bool isCovered(std::string_view day) const;
    // The loaded planned session whose id is selected, if any.
    const api::PlanCalendarPlanned *selected() const;
    // Ridden here and not yet counted by the server as done, partial or exceeded.
    bool isLocallyDone(const api::PlanCalendarPlanned &planned) const;

    // Paging: the week moves by whole weeks and brings the month of its
    // Monday; the month moves by whole months and brings the week of its
    // first day; today brings back both. Texts that do not read stay.
    Q_INVOKABLE void moveWeek(qint64 weeks);
    Q_INVOKABLE void moveMonth(qint64 months);
    Q_INVOKABLE void goToday();

    QString selectedIdText() const;
    void setSelectedIdText(const QString &id);
    QString problemText() const;

signals:
    void tabChanged();
    void todayChanged();
    void monthChanged();
    void weekStartChanged();
    void selectedIdChanged();
    void plannedChanged();
    void doneChanged();
    void weeksChanged();
    void coveredChanged();
    void cachedProgramsChanged();
    void localDoneChanged();
    void ftpChanged();
    void fetchedAtChanged();
    void isLoadingChanged();
    void problemChanged();

private:
    Tab m_tab = Tab::calendar;
    std::string m_today;
    std::string m_month;
    std::string m_weekStart;
    std::optional<std::string> m_selectedId;
    PlannedByDay m_planned;
    DoneByDay m_done;
    WeeksByStart m_weeks;
    std::vector<Range> m_covered;
    std::set<std::string> m_cachedPrograms;
    std::set<std::string> m_localDone;
    std::optional<double> m_ftp;
    std::optional<core::Instant> m_fetchedAt;
    bool m_isLoading = false;
    std::optional<std::string> m_problem;
    // Refreshes that are pulling now.
    int m_pulls = 0;
};

constexpr auto enumNames(PlanModel::Tab)
{
    using P = std::pair<PlanModel::Tab, std::string_view>;
    return std::array{P{PlanModel::Tab::calendar, "calendar"}, P{PlanModel::Tab::tests, "tests"}};
}

} // namespace taldo::app
