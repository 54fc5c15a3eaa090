/*
 * Checks the state behind the plan screen: the shown month and week, the selection, change
 * signals, and the merge of cached calendars into one view. Merging is a separate step that takes
 * calendars with their fetch times and returns days, weeks and covered ranges, which the setters
 * then put into a model. Month and week move together when paging, but their setters write one at
 * a time, and several tests use that to set up a state. The last test compares paging with
 * Python's calendar over two centuries.
 */
#include "app/models/PlanModel.h"

#include "PlanFixtures.h"
#include "core/plan/PlanHelpers.h"
#include "support/HangGuard.h"

#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sstream>

namespace taldo::app::test {
namespace {

namespace plan = core::PlanHelpers;

// Reduces records to their ids, so that order can be compared without the other fields.
std::vector<std::string> ids(const std::vector<api::PlanCalendarPlanned> &list)
{
    std::vector<std::string> out;
    for (const auto &p : list)
        out.push_back(p.id);
    return out;
}

TEST(PlanModel, StartsOnTodaysMonthAndWeek)
{
    // The zone must be set before the model is built, because the model derives its local day from
    // the given instant. 13 March 2024 is a Wednesday, so its week starts on Monday the 11th.
    LocalZone zone("Europe/Madrid");
    PlanModel model(at("2024-03-13T10:00:00Z"));
    EXPECT_EQ(model.today(), "2024-03-13");
    EXPECT_EQ(model.month(), "2024-03-01");
    EXPECT_EQ(model.weekStart(), "2024-03-11");
    EXPECT_EQ(model.tab(), PlanModel::Tab::calendar);
    EXPECT_FALSE(model.selectedId());
    EXPECT_FALSE(model.fetchedAt());
    EXPECT_FALSE(model.isLoading());
}

// Equal writes are silent, others notify once; `covered` always notifies.
TEST(PlanModel, NotifiesOnlyChanges)
{
    PlanModel model(at("2024-03-13T10:00:00Z"));
    // The spies are attached before the first write; signals sent earlier would not be counted.
    QSignalSpy month(&model, &PlanModel::monthChanged);
    QSignalSpy selected(&model, &PlanModel::selectedIdChanged);
    QSignalSpy plannedSpy(&model, &PlanModel::plannedChanged);
    QSignalSpy covered(&model, &PlanModel::coveredChanged);
    QSignalSpy ftp(&model, &PlanModel::ftpChanged);
    QSignalSpy loading(&model, &PlanModel::isLoadingChanged);

    model.setMonth(model.month());
    model.setMonth("2024-04-01");
    model.setSelectedId("a");
    model.setSelectedId("a");
    model.setSelectedId(std::nullopt);
    PlanModel::PlannedByDay byDay{{"2024-03-13", {planned("a", "2024-03-13", "Alba")}}};
    model.setPlanned(byDay);
    model.setPlanned(byDay);
    // Changes one nested field and nothing else, so the next write is noticed only if records are
    // compared in full.
    byDay["2024-03-13"][0].compliance.status = "done";
    model.setPlanned(byDay);
    model.setCovered({});
    model.setCovered({});
    model.setFtp(250.0);
    model.setFtp(250.0);
    // A new model is not loading, so this write changes nothing and must send no signal.
    model.setIsLoading(false);

    EXPECT_EQ(month.count(), 1);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(plannedSpy.count(), 2) << "a field deep inside a record counts";
    EXPECT_EQ(covered.count(), 2);
    EXPECT_EQ(ftp.count(), 1);
    EXPECT_EQ(loading.count(), 0);
}

TEST(PlanModel, MergeWithoutCalendarsIsEmpty)
{
    const auto merged = PlanModel::merge({});
    EXPECT_TRUE(merged.planned.empty());
    EXPECT_TRUE(merged.done.empty());
    EXPECT_TRUE(merged.weeks.empty());
    EXPECT_TRUE(merged.covered.empty());
    EXPECT_FALSE(merged.fetchedAt);
    PlanModel model(at("2024-03-13T10:00:00Z"));
    // With no ranges no day is covered, not even an empty text or the extreme dates that a default
    // range might let in.
    for (const char *day : {"2024-03-13", "", "0000-00-00", "9999-12-31"})
        EXPECT_FALSE(model.isCovered(day)) << day;
}

// The newest fetch decides its own range; older calendars fill the rest,
// a moved session shows once, and week totals are never dropped.
TEST(PlanModel, MergeNewestFetchDecidesItsRange)
{
    // Three of these days, the 12th, 13th and 14th of March, fall within the newer range of 11 to
    // 31 March and must vanish. 5 and 6 April lie past its end and must stay.
    const auto older = calendar("2024-02-26", "2024-04-07",
                                {planned("inside", "2024-03-13", "Vieja"), planned("outside", "2024-04-05"),
                                 planned("moved", "2024-03-14", "Antes")},
                                {doneSession("r-inside", "2024-03-12"), doneSession("r-out", "2024-04-06")},
                                {week("2024-02-26"), week("2024-04-01")});
    auto newerWeek = week("2024-03-11");
    newerWeek.done_sessions = 2;
    // Carries "moved" on the 20th, while the older calendar has it on the 14th, so a plain union
    // would show it twice.
    const auto newer = calendar("2024-03-11", "2024-03-31", {planned("moved", "2024-03-20", "Después")},
                                {doneSession("r-new", "2024-03-20")}, {newerWeek});
    const auto merged = PlanModel::merge({fetched(older, 100), fetched(newer, 200)});

    EXPECT_FALSE(merged.planned.contains("2024-03-13")) << "inside the newer range only its sessions appear";
    EXPECT_FALSE(merged.planned.contains("2024-03-14"));
    ASSERT_TRUE(merged.planned.contains("2024-03-20"));
    EXPECT_EQ(ids(merged.planned.at("2024-03-20")), std::vector<std::string>{"moved"});
    EXPECT_EQ(merged.planned.at("2024-03-20")[0].name, "Después");
    ASSERT_TRUE(merged.planned.contains("2024-04-05"));
    EXPECT_FALSE(merged.done.contains("2024-03-12"));
    EXPECT_TRUE(merged.done.contains("2024-04-06"));
    EXPECT_TRUE(merged.done.contains("2024-03-20"));
    // Weeks follow another rule than days: the two older ones and the newer one are all kept,
    // which gives three.
    EXPECT_EQ(merged.weeks.size(), 3u) << "older week totals survive";
    EXPECT_EQ(merged.weeks.at("2024-03-11").done_sessions, 2);
    // Both ranges are kept as they came, although the second lies within the first.
    EXPECT_EQ(merged.covered,
              (std::vector<PlanModel::Range>{{"2024-02-26", "2024-04-07"}, {"2024-03-11", "2024-03-31"}}));
    // The merged time is the newest of the fetches, here 200.
    EXPECT_EQ(merged.fetchedAt, core::Instant::fromUnixSeconds(200));
}

TEST(PlanModel, MergeSortsEachDayKeyFirstThenByName)
{
    auto zona = planned("z", "2024-03-13", "Zona");
    zona.key = true;
    // The input order is wrong on purpose. On the 13th "Zona" leads as a key session although
    // "Alba" sorts before it; on the 14th the entry without a name comes before the named ones.
    const auto merged = PlanModel::merge({fetched(
        calendar("2024-03-01", "2024-03-31",
                 {planned("a", "2024-03-13", "Alba"), zona, planned("b", "2024-03-14", "Bravo"),
                  planned("c", "2024-03-14", "Alba"), planned("n", "2024-03-14")}),
        1)});
    EXPECT_EQ(ids(merged.planned.at("2024-03-13")), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(ids(merged.planned.at("2024-03-14")), (std::vector<std::string>{"n", "c", "b"}));
}

TEST(PlanModel, CoveredDaysAndSelection)
{
    PlanModel model(at("2024-03-13T10:00:00Z"));
    // Both ends of a range belong to it, so the second range, with equal ends, covers exactly one
    // day.
    model.setCovered({{"2024-02-26", "2024-04-07"}, {"2024-05-01", "2024-05-01"}});
    const std::pair<const char *, bool> days[] = {{"2024-02-25", false}, {"2024-02-26", true}, {"2024-04-07", true},
                                                  {"2024-04-08", false}, {"2024-05-01", true}, {"2024-05-02", false}};
    for (const auto &[day, covered] : days)
        EXPECT_EQ(model.isCovered(day), covered) << day;

    model.setPlanned({{"2024-03-13", {planned("a", "2024-03-13")}}, {"2024-03-20", {planned("b", "2024-03-20")}}});
    EXPECT_EQ(model.selected(), nullptr);
    model.setSelectedId("b");
    ASSERT_NE(model.selected(), nullptr);
    EXPECT_EQ(model.selected()->day, "2024-03-20");
    // An id that no planned record carries is accepted, but selects nothing.
    model.setSelectedId("gone");
    EXPECT_EQ(model.selected(), nullptr);
}

TEST(PlanModel, PagingExamples)
{
    PlanModel model(at("2024-03-13T10:00:00Z"));
    model.setMonth("2024-01-01");
    // Paging a month also moves the week, to the one holding the first of the new month. 1
    // December 2023 is a Friday, so its week starts on 27 November.
    model.moveMonth(-1);
    EXPECT_EQ(model.month(), "2023-12-01");
    EXPECT_EQ(model.weekStart(), "2023-11-27");

    model.setWeekStart("2024-01-29");
    // Paging a week takes the month from the new Monday: 29 January plus seven days is 5 February,
    // so February is shown.
    model.moveWeek(1);
    EXPECT_EQ(model.weekStart(), "2024-02-05");
    EXPECT_EQ(model.month(), "2024-02-01");

    model.goToday();
    EXPECT_EQ(model.month(), "2024-03-01");
    EXPECT_EQ(model.weekStart(), "2024-03-11");

    model.setMonth("2024-03-01");
    // The grid runs from the Monday on or before the first of the month through 42 days: 1 March
    // is a Friday, so it spans 26 February to 7 April.
    const auto grid = plan::monthGrid(model.month());
    EXPECT_EQ(grid.front(), "2024-02-26");
    EXPECT_EQ(grid.back(), "2024-04-07");
}

TEST(PlanModel, PagingLeavesUnreadableTexts)
{
    PlanModel model(at("2024-03-13T10:00:00Z"));
    // The setters store texts unchecked, so paging itself has to cope with one that is no date. It
    // then leaves both month and week as they were.
    model.setWeekStart("lunes");
    model.setMonth("2024-03-01");
    model.moveWeek(1);
    EXPECT_EQ(model.weekStart(), "lunes");
    EXPECT_EQ(model.month(), "2024-03-01");

    model.setMonth("marzo");
    model.moveMonth(2);
    EXPECT_EQ(model.month(), "marzo");
    EXPECT_EQ(model.weekStart(), "lunes");

    model.setToday("hoy");
    model.goToday();
    EXPECT_EQ(model.month(), "marzo");
    EXPECT_EQ(model.weekStart(), "lunes");

    model.setWeekStart("2024-03-11");
    // This many weeks turned into days would exceed 64 bits, so the jump has to be refused before
    // such a product is used.
    model.moveWeek(INT64_MAX / 2);
    EXPECT_EQ(model.weekStart(), "2024-03-11") << "a jump past every calendar leaves the week";
}

// Today's week and month, a week forward, a month moved by n and the month's
// grid, for every fifth day over two centuries, checked against python's
// calendar.
TEST(PlanModel, PagingMatchesPythonCalendar)
{
    // Prints one line of ten fields for each date. The shift n cycles from -30 to 30, and
    // month_add counts months from year 0: November 1899 moved by -30 gives 22798 - 30 = 22768,
    // which is year 1897, remainder 4, so May. The span includes 1900 and 2100, which have no leap
    // day, and 2000, which has one.
    const char *script = R"PY(
import datetime as dt
import sys
rows = []
d = dt.date(1899, 11, 3)
end = dt.date(2101, 3, 1)
i = 0
def month_add(first, n):
    k = first.year * 12 + first.month - 1 + n
    return dt.date(k // 12, k % 12 + 1, 1)
def monday(x):
    return x - dt.timedelta(days=x.weekday())
while d < end:
    n = i % 61 - 30
    first = d.replace(day=1)
    week_on = monday(d) + dt.timedelta(days=7)
    moved = month_add(first, n)
    grid0 = monday(first)
    rows.append(" ".join(map(str, (d, monday(d), first, week_on, week_on.replace(day=1), n, moved, monday(moved),
                                   grid0, grid0 + dt.timedelta(days=41)))))
    d += dt.timedelta(days=5)
    i += 1
sys.stdout.write("\n".join(rows) + "\n")
)PY";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    // The wait is bounded so that a stuck interpreter fails the test and does not hang the run. It
    // also returns false when python3 cannot be started.
    ASSERT_TRUE(python.waitForFinished(taldo::test::hangGuardMs)) << "python3 did not run";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::istringstream lines(python.readAllStandardOutput().toStdString());

    std::string day, monday, first, weekOn, weekOnMonth, movedMonth, movedWeek, grid0, grid41;
    long long n = 0;
    int checked = 0;
    PlanModel model(at("2024-03-13T10:00:00Z"));
    // The order of the reads has to match the order in which the script prints its fields. No
    // field contains a space, so plain extraction is enough.
    while (lines >> day >> monday >> first >> weekOn >> weekOnMonth >> n >> movedMonth >> movedWeek >> grid0
           >> grid41) {
        model.setToday(day);
        model.goToday();
        ASSERT_EQ(model.month(), first) << day;
        ASSERT_EQ(model.weekStart(), monday) << day;
        model.moveWeek(1);
        ASSERT_EQ(model.weekStart(), weekOn) << day;
        ASSERT_EQ(model.month(), weekOnMonth) << day;
        // Goes back to the row's date first, since the week step above may have changed the month
        // that the shift starts from.
        model.goToday();
        model.moveMonth(n);
        ASSERT_EQ(model.month(), movedMonth) << day << " moved " << n;
        ASSERT_EQ(model.weekStart(), movedWeek) << day << " moved " << n;
        const auto grid = plan::monthGrid(first);
        ASSERT_EQ(grid.size(), 42u);
        ASSERT_EQ(grid.front(), grid0) << day;
        ASSERT_EQ(grid.back(), grid41) << day;
        ++checked;
    }
    // Guards against a loop that ended early or never ran, which would otherwise pass. The span
    // holds about 14,700 dates at five-day steps.
    EXPECT_GT(checked, 14000);
}

} // namespace
} // namespace taldo::app::test
