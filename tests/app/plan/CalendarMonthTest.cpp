/*
 * Checks how CalendarMonth turns a PlanModel into the month view: a title, a grid of 42 day cells
 * with their colours, bars and spoken text, and the effect of a tap. The functions are called on
 * the class itself and read their state from the model passed in, so a test sets the model first
 * and then asks for cells again. tap() goes the other way and writes the shown week and the
 * selection back to the model. The fixture pins today to Wednesday 13 March 2024, inside the week
 * that starts on Monday 11 March.
 */
#include "app/screens/plan/CalendarMonth.h"

#include "PlanFixtures.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

class CalendarMonthTest : public testing::Test {
protected:
    CalendarMonthTest() : model(at("2024-03-13T10:00:00Z"))
    {
        model.setToday("2024-03-13");
        model.setMonth("2024-03-01");
        model.setWeekStart("2024-03-11");
    }

    // Computes the cell from the model as it is now, so a cell taken before a setter call keeps
    // its old values.
    MonthCell cellOf(const std::string &day) const { return CalendarMonth::cell(model, day); }

    PlanModel model;
};

TEST_F(CalendarMonthTest, GridTitleAndDayNumbers)
{
    EXPECT_EQ(CalendarMonth::title(model), "marzo 2024");
    // 1 March 2024 is a Friday, so the Monday-first grid opens with four days of February, 26 to
    // 29, and index 4 is the 1st. Then 4 + 31 = 35 cells, and the last seven run to 7 April.
    const auto cells = CalendarMonth::cells(model);
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells.front().day, "2024-02-26");
    EXPECT_EQ(cells.front().number, 26);
    EXPECT_EQ(cells[4].number, 1);
    EXPECT_EQ(cells.back().day, "2024-04-07");

    // No leading days here: 30 days of April plus 12 of May fill the 42 cells. The grid keeps six
    // rows even when five would hold the month.
    model.setMonth("2024-04-01");  // a month that starts on a Monday
    const auto april = CalendarMonth::cells(model);
    EXPECT_EQ(april.front().day, "2024-04-01");
    EXPECT_EQ(april.back().day, "2024-05-12") << "the last row lies wholly in May";
}

TEST_F(CalendarMonthTest, UnreadableMonthGivesNoRows)
{
    // Has the shape of a date but names no real month, so it must be turned down like plain text.
    model.setMonth("2024-13-01");
    EXPECT_TRUE(CalendarMonth::cells(model).empty());
    EXPECT_EQ(CalendarMonth::title(model), "—");
    model.setMonth("sin fecha");
    EXPECT_TRUE(CalendarMonth::cells(model).empty());
    EXPECT_EQ(CalendarMonth::cell(model, "2024-03-1x").number, 0) << "no digits at the end";
}

TEST_F(CalendarMonthTest, ColoursOfTodayTheMonthAndTheWeek)
{
    const auto today = cellOf("2024-03-13");
    EXPECT_TRUE(today.isToday);
    EXPECT_EQ(today.numberColor, "pacifico");
    EXPECT_EQ(today.background, "bg-200");
    EXPECT_EQ(today.opacity, 1);

    const auto inMonth = cellOf("2024-03-20");
    EXPECT_EQ(inMonth.numberColor, "ink-100");
    EXPECT_EQ(inMonth.background, "bg-100");

    // A neighbouring day is dimmed twice, by a weaker number colour and by the cell's opacity.
    const auto neighbour = cellOf("2024-02-27");
    EXPECT_FALSE(neighbour.inMonth);
    EXPECT_EQ(neighbour.numberColor, "ink-200");
    EXPECT_EQ(neighbour.opacity, 0.55);

    // Only today moves; the shown month is still March, so this day is both today and outside the
    // month. The accent wins for the number, but the opacity still drops.
    model.setToday("2024-04-02");
    const auto todayOutside = cellOf("2024-04-02");
    EXPECT_EQ(todayOutside.numberColor, "pacifico") << "today keeps its accent when dimmed";
    EXPECT_EQ(todayOutside.opacity, 0.55);

    // Both ends of the week count, Monday 11 and Sunday 17; the days just outside, 10 and 18, do
    // not.
    for (const char *day : {"2024-03-11", "2024-03-17"})
        EXPECT_TRUE(cellOf(day).inWeek) << day;
    for (const char *day : {"2024-03-10", "2024-03-18"})
        EXPECT_FALSE(cellOf(day).inWeek) << day;
}

TEST_F(CalendarMonthTest, BarsCountAndDoneMark)
{
    auto test = planned("t", "2024-03-14");
    // A protocol id is what gives the bar the "pacifico-soft" fill; session "e" on the same day
    // has none and gets "bg-200".
    test.protocol_id = "ramp";
    auto counted = planned("counted", "2024-03-16");
    counted.compliance.status = "partial";
    model.setPlanned({
        {"2024-03-13", {planned("a", "2024-03-13", "Uno"), planned("b", "2024-03-13", "Dos"),
                        planned("c", "2024-03-13"), planned("d", "2024-03-13")}},
        {"2024-03-14", {test, planned("e", "2024-03-14", "Dos")}},
        {"2024-03-15", {planned("local", "2024-03-15")}},
        {"2024-03-16", {counted}},
    });
    model.setDone({{"2024-03-20", {doneSession("r", "2024-03-20")}}});
    // Both sessions have a local ride, so the compliance status is what sets them apart: "partial"
    // on "counted" keeps the local ride from adding a mark.
    model.setLocalDone({"local", "counted"});

    const auto four = cellOf("2024-03-13");
    ASSERT_EQ(four.bars.size(), 2u);
    EXPECT_EQ(four.bars[0].title, "Uno");
    // At most two bars are shown, so four sessions leave 4 - 2 = 2 for the counter. Exactly two
    // sessions give no counter at all, rather than "+0".
    EXPECT_EQ(four.more, "+2");
    const auto two = cellOf("2024-03-14");
    ASSERT_EQ(two.bars.size(), 2u);
    EXPECT_EQ(two.bars[0].title, "Sesión");
    EXPECT_EQ(two.bars[0].fill, "pacifico-soft");
    EXPECT_EQ(two.bars[1].fill, "bg-200");
    EXPECT_FALSE(two.more);

    EXPECT_TRUE(cellOf("2024-03-20").doneMark) << "a done session";
    EXPECT_TRUE(cellOf("2024-03-15").doneMark) << "a ride kept here";
    EXPECT_FALSE(cellOf("2024-03-16").doneMark) << "the server already counts it";
    EXPECT_FALSE(cellOf("2024-03-13").doneMark);
}

// A day reads as its date written out ("hoy" first for today), the sessions
// it shows, how many more it holds and whether something was ridden.
TEST_F(CalendarMonthTest, DaysAreNamedByWhatTheyShow)
{
    model.setPlanned({
        {"2024-03-13", {planned("a", "2024-03-13", "Uno"), planned("b", "2024-03-13", "Dos"),
                        planned("c", "2024-03-13"), planned("d", "2024-03-13")}},
        {"2024-03-15", {planned("local", "2024-03-15")}},
    });
    // The local ride is what adds "actividad hecha" to the 15th. On the 13th only the two sessions
    // with bars are named and the other two are counted.
    model.setLocalDone({"local"});
    EXPECT_EQ(cellOf("2024-03-13").spoken, "hoy, miércoles 13 de marzo, Uno, Dos, 2 más");
    EXPECT_EQ(cellOf("2024-03-15").spoken, "viernes 15 de marzo, Sesión, actividad hecha");
    EXPECT_EQ(cellOf("2024-03-16").spoken, "sábado 16 de marzo");
    EXPECT_EQ(cellOf("2024-02-26").spoken, "lunes 26 de febrero") << "a day of the month before";
}

TEST_F(CalendarMonthTest, TapMovesTheWeekAndSelectsTheFirstSession)
{
    model.setPlanned({{"2024-03-21", {planned("first", "2024-03-21"), planned("second", "2024-03-21")}}});
    // Matches no planned session, so finding it unchanged after a tap shows that the tap left the
    // selection alone.
    model.setSelectedId("kept");

    // The week start becomes the Monday on or before the tapped day: Wednesday 27 gives the 25th,
    // Thursday 21 gives the 18th, and Monday 26 February gives itself.
    CalendarMonth::tap(model, "2024-03-27");
    EXPECT_EQ(model.weekStart(), "2024-03-25");
    EXPECT_EQ(model.selectedId(), "kept") << "a day without sessions keeps the selection";

    CalendarMonth::tap(model, "2024-03-21");
    EXPECT_EQ(model.weekStart(), "2024-03-18");
    EXPECT_EQ(model.selectedId(), "first");

    CalendarMonth::tap(model, "2024-02-26");
    EXPECT_EQ(model.weekStart(), "2024-02-26");
    EXPECT_EQ(model.month(), "2024-03-01") << "the tap never changes the month";
    const auto cells = CalendarMonth::cells(model);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(cells[i].inWeek) << "the whole first row is the shown week";
    EXPECT_FALSE(cells[7].inWeek);

    // An unreadable day is ignored, so the week from the tap before must still stand.
    CalendarMonth::tap(model, "no es un día");
    EXPECT_EQ(model.weekStart(), "2024-02-26");
}

TEST_F(CalendarMonthTest, PagingHighlightsTheFirstRow)
{
    // The April grid opens on 1 April, so the fixture's week of 11 March is not in it. The first
    // row can only light up if paging moves the shown week too.
    model.moveMonth(1);
    const auto cells = CalendarMonth::cells(model);
    EXPECT_TRUE(cells[0].inWeek);
    EXPECT_TRUE(cells[6].inWeek);
    EXPECT_FALSE(cells[7].inWeek);
    // Six days on, across the leap day: 26 February + 6 is 3 March in 2024. Text that is no date
    // comes back as it was given.
    EXPECT_EQ(CalendarMonth::weekEnd("2024-02-26"), "2024-03-03");
    EXPECT_EQ(CalendarMonth::weekEnd("x"), "x");
}

} // namespace
} // namespace taldo::app::test
