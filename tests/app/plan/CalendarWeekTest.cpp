/*
 * Checks how CalendarWeek turns a PlanModel into the week view: a title, seven day columns, a
 * summary row, and cards for planned and done sessions. Tests fill the model through its setters
 * and then compare the text, tones and fills computed from it. Planned cards draw on more than the
 * session itself: the selection, local rides, the FTP and the cached programs held by the model
 * all change them. The fixture shows the week of Monday 11 March 2024 with today on the Wednesday,
 * so column 2 is today.
 */
#include "app/screens/plan/CalendarWeek.h"

#include "PlanFixtures.h"
#include "sync/PullWorker.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;

class CalendarWeekTest : public testing::Test {
protected:
    CalendarWeekTest() : model(at("2024-03-13T10:00:00Z"))
    {
        model.setToday("2024-03-13");
        model.setWeekStart("2024-03-11");
    }

    // Passes no day; the tests of the spoken text call plannedCard directly with one.
    PlannedCard card(const api::PlanCalendarPlanned &p) const { return CalendarWeek::plannedCard(model, p); }

    PlanModel model;
};

TEST_F(CalendarWeekTest, TitleAndSevenColumns)
{
    EXPECT_EQ(CalendarWeek::title(model), "Semana del lun 11 mar");
    const auto columns = CalendarWeek::columns(model);
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_EQ(columns[0].day, "2024-03-11");
    EXPECT_EQ(columns[6].day, "2024-03-17");
    EXPECT_EQ(columns[6].date, "dom 17 mar");
    EXPECT_TRUE(columns[2].isToday);
    EXPECT_EQ(columns[2].dateColor, "pacifico");
    EXPECT_EQ(columns[2].border, "pacifico") << "today's column keeps its accent with nothing planned";
    EXPECT_EQ(columns[3].dateColor, "ink-200");
    EXPECT_EQ(columns[3].border, "line-100");

    model.setWeekStart("semana");
    EXPECT_EQ(CalendarWeek::title(model), "Semana del —");
    EXPECT_TRUE(CalendarWeek::columns(model).empty());
    EXPECT_FALSE(CalendarWeek::summary(model));
    // The summary is looked up by the week's text as a key and doesn't parse it as a date, so it
    // is found even where the title and the columns give up.
    model.setWeeks({{"semana", week("semana")}});
    EXPECT_TRUE(CalendarWeek::summary(model)) << "the summary follows the very text";
}

TEST_F(CalendarWeekTest, SummaryRowAndItsTone)
{
    EXPECT_FALSE(CalendarWeek::summary(model));
    auto w = week("2024-03-11");
    w.done_sessions = 3;
    w.planned_sessions = 5;
    // 7800 s reads as 2:10:00 and 14400 s as 4:00:00. With no TSS percentage the chip uses the
    // duration's 85, which lies in the good band.
    w.done_duration_s = 7800;
    w.planned_duration_s = 14400;
    w.duration_pct = 85;
    model.setWeeks({{w.start, w}});
    EXPECT_EQ(CalendarWeek::summary(model),
              (WeekSummary{"3/5 sesiones", "2:10:00 de 4:00:00", {"Cumplimiento 85\u202F%", ChipTone::good}}));

    // The duration percentage is still 85, so a chip showing 151 proves that TSS comes first. A
    // missing planned time turns into a dash and the done time stays.
    w.tss_pct = 151;
    w.planned_duration_s.reset();
    // The map holds a copy of w, so a change to w reaches the model only through another setWeeks
    // call.
    model.setWeeks({{w.start, w}});
    EXPECT_EQ(CalendarWeek::summary(model),
              (WeekSummary{"3/5 sesiones", "2:10:00 de —", {"Cumplimiento 151\u202F%", ChipTone::bad}}));

    w.tss_pct.reset();
    w.duration_pct.reset();
    model.setWeeks({{w.start, w}});
    EXPECT_EQ(CalendarWeek::summary(model)->compliance, (ChipText{"Cumplimiento —", ChipTone::neutral}));
}

TEST_F(CalendarWeekTest, ComplianceTones)
{
    // 80 and 120 are both still good, 150 is still warn and 151 is bad. The tone comes from the
    // raw value, not the rounded one: 79.6 would round to 80 and be good, yet it is warn. NaN is
    // treated like a missing value.
    const std::pair<std::optional<double>, ChipTone> rows[] = {
        {120, ChipTone::good},  {120.5, ChipTone::warn}, {150, ChipTone::warn},      {151, ChipTone::bad},
        {79.9, ChipTone::warn}, {49.9, ChipTone::bad},   {79.6, ChipTone::warn},     {80, ChipTone::good},
        {std::nullopt, ChipTone::neutral},               {NAN, ChipTone::neutral},
    };
    // The -1 only stands in for a missing percentage in the failure message.
    for (const auto &[pct, tone] : rows)
        EXPECT_EQ(CalendarWeek::complianceTone(pct), tone) << (pct ? *pct : -1);
}

TEST_F(CalendarWeekTest, CardTitleAndDetail)
{
    // The title takes the name, then the headline, then "Sesión". The detail joins time and TSS
    // with a dot, and a missing part takes the separator away with it.
    struct Row {
        std::optional<std::string> name, headline;
        std::optional<double> duration, tss;
        const char *title, *detail;
    };
    // TSS is rounded half away from zero: 72.5 gives 73, 72.4 gives 72 and -0.5 gives -1. The
    // value 1e300 doesn't fit a 64-bit integer, so it must be held at the largest one, as
    // converting it directly would be undefined.
    const Row rows[] = {
        {"Umbral", "Bloques", 3600, 72.5, "Umbral", "1:00:00 · 73 TSS"},
        {std::nullopt, "Bloques", std::nullopt, 72.4, "Bloques", "72 TSS"},
        {std::nullopt, std::nullopt, 5400, std::nullopt, "Sesión", "1:30:00"},
        {std::nullopt, std::nullopt, std::nullopt, -0.5, "Sesión", "-1 TSS"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Sesión", ""},
        {"Enorme", std::nullopt, std::nullopt, 1e300, "Enorme", "9223372036854775807 TSS"},
    };
    for (const auto &row : rows) {
        auto p = planned("p", "2024-03-13", row.name);
        p.headline = row.headline;
        p.duration_s = row.duration;
        p.target_tss = row.tss;
        const auto c = card(p);
        EXPECT_EQ(c.title, row.title);
        EXPECT_EQ(c.detail, row.detail) << row.title;
    }
}

TEST_F(CalendarWeekTest, StatusChips)
{
    api::PlanMetric tss;
    tss.pct = 98.4;
    api::PlanMetric duration;
    duration.pct = 60;
    // A metric that is present but has no percentage. It must count like an absent one, so the
    // choice falls through to the duration.
    api::PlanMetric bare;
    struct Row {
        const char *name;
        std::string status;
        std::optional<api::PlanMetric> tss, duration;
        bool local;
        // Empty means that the card shows no status chip.
        std::optional<ChipText> chip;
    };
    // For "done" and "partial" the tone follows the percentage, not the status: 98 is good and 60
    // is warn under either word. A local ride matters only for "planned" and "missed", where it
    // gives a plain "Hecha" without a number.
    const Row rows[] = {
        {"done by tss", "done", tss, duration, false, ChipText{"Hecha 98\u202F%", ChipTone::good}},
        {"partial by duration", "partial", std::nullopt, duration, false, ChipText{"Hecha 60\u202F%", ChipTone::warn}},
        {"tss without pct falls to duration", "done", bare, duration, false, ChipText{"Hecha 60\u202F%", ChipTone::warn}},
        {"no percentages", "partial", bare, bare, false, ChipText{"Hecha —", ChipTone::neutral}},
        {"exceeded shows nothing, local or not", "exceeded", tss, std::nullopt, true, std::nullopt},
        {"missed with a local ride", "missed", std::nullopt, std::nullopt, true, ChipText{"Hecha", ChipTone::good}},
        {"missed", "missed", std::nullopt, std::nullopt, false, ChipText{"No hecha", ChipTone::bad}},
        {"planned", "planned", std::nullopt, std::nullopt, false, std::nullopt},
        {"planned with a local ride", "planned", std::nullopt, std::nullopt, true, ChipText{"Hecha", ChipTone::good}},
    };
    for (const auto &row : rows) {
        auto p = planned("p", "2024-03-13");
        p.compliance.status = row.status;
        p.compliance.tss = row.tss;
        p.compliance.duration = row.duration;
        // Set in both cases, since the model is shared by the rows and a local ride left from the
        // row before would change the next chip.
        model.setLocalDone(row.local ? std::set<std::string>{"p"} : std::set<std::string>{});
        EXPECT_EQ(card(p).status, row.chip) << row.name;
    }
}

// A card reads as it shows, with its day written out: title, day, time and
// TSS, chips, status; what a card does not show it does not say.
TEST_F(CalendarWeekTest, CardsAreNamedByWhatTheyShow)
{
    auto full = planned("p-umbral", "2024-12-29", "Umbral 2x20");
    full.duration_s = 3600;
    full.target_tss = 85;
    full.compliance.status = "done";
    api::PlanMetric tss;
    tss.pct = 96.2;
    full.compliance.tss = tss;
    EXPECT_EQ(CalendarWeek::plannedCard(model, full, "2024-12-29").spoken,
              "Umbral 2x20, domingo 29, 1:00:00 · 85 TSS, Hecha 96\u202F%");
    // The two chips are spoken between the detail and the status, the key mark before the source.
    full.key = true;
    full.source = "tp";
    EXPECT_EQ(CalendarWeek::plannedCard(model, full, "2024-12-29").spoken,
              "Umbral 2x20, domingo 29, 1:00:00 · 85 TSS, clave, TP, Hecha 96\u202F%");

    // With no time, TSS, chips or status the text ends after the day, with no empty parts or stray
    // commas.
    auto bare = planned("p", "2024-03-13");
    EXPECT_EQ(CalendarWeek::plannedCard(model, bare, "2024-03-13").spoken, "Sesión, miércoles 13");

    // The session was made for 29 December but is filed under 12 March, which tells the two dates
    // apart: the text says "martes 12".
    model.setPlanned({{"2024-03-12", {full}}});
    const auto columns = CalendarWeek::columns(model);
    ASSERT_EQ(columns[1].planned.size(), 1u);
    EXPECT_EQ(columns[1].planned[0].spoken, "Umbral 2x20, martes 12, 1:00:00 · 85 TSS, clave, TP, Hecha 96\u202F%")
        << "the day is the column's";
}

TEST_F(CalendarWeekTest, OfflineChipNeedsTheProgramAtTheCurrentFtp)
{
    auto p = planned("p", "2024-03-13");
    p.structured = true;
    model.setFtp(250.0);
    // The key is made from both the session id and the FTP, so the program cached for 240 W is not
    // found when the model's FTP is 250.
    model.setCachedPrograms({sync::PullWorker::programKey("p", 240.0)});
    EXPECT_TRUE(card(p).chips.empty()) << "a program of another FTP does not count";
    model.setCachedPrograms({sync::PullWorker::programKey("p", 250.0)});
    EXPECT_EQ(card(p).chips, std::vector<PlanChip::Value>{PlanChip::offline});
    // The program for 250 is still cached, but without an FTP there is nothing to match it
    // against, so the chip goes.
    model.setFtp(std::nullopt);
    EXPECT_TRUE(card(p).chips.empty());
}

TEST_F(CalendarWeekTest, SelectionFill)
{
    const auto p = planned("p", "2024-03-13");
    EXPECT_FALSE(card(p).selected);
    EXPECT_EQ(card(p).fill, "bg-200");
    // The selection is kept by id in the model, not in the session, so the same p gives a
    // different card once its id is selected.
    model.setSelectedId("p");
    EXPECT_TRUE(card(p).selected);
    EXPECT_EQ(card(p).fill, "pacifico-soft");
}

TEST_F(CalendarWeekTest, DoneCardsAndRestDays)
{
    auto ride = doneSession("ride", "2024-03-12");
    ride.name = "Rodaje";
    ride.tss = 54.5;
    // The third argument links a ride to a planned session. "q" is not among the planned sessions
    // set below, so the link alone is enough to hide the card.
    model.setDone({{"2024-03-12", {ride, doneSession("linked", "2024-03-12", "p")}},
                   {"2024-03-14", {doneSession("only-linked", "2024-03-14", "q")}}});
    model.setPlanned({{"2024-03-11", {planned("p", "2024-03-11")}}});
    // Both ends count: the 15th, column 4, can still be called a rest day, while the 16th, column
    // 5, gets a dash because nothing is known about it.
    model.setCovered({{"2024-03-11", "2024-03-15"}});
    const auto columns = CalendarWeek::columns(model);

    // `empty` holds the text for a column with nothing in it, so no value means that the day has
    // something planned or ridden.
    EXPECT_FALSE(columns[0].empty);
    ASSERT_EQ(columns[1].done.size(), 1u) << "a ride linked to a planned session has no card";
    // 54.5 TSS rounds up to 55, as on planned cards.
    EXPECT_EQ(columns[1].done[0], (DoneCard{"ride", "Rodaje", "1:00:00 · 55 TSS"}));
    EXPECT_FALSE(columns[1].empty);
    EXPECT_EQ(columns[2].empty, "Descanso");
    EXPECT_TRUE(columns[3].done.empty());
    EXPECT_FALSE(columns[3].empty) << "a day whose only ride is linked shows no rest";
    EXPECT_EQ(columns[4].empty, "Descanso");
    EXPECT_EQ(columns[5].empty, "—") << "not covered";
    // Without a name the card falls back to "Actividad", and without TSS the detail is the time
    // alone.
    EXPECT_EQ(CalendarWeek::doneCard(doneSession("x", "2024-03-12")), (DoneCard{"x", "Actividad", "1:00:00"}));
}

} // namespace
} // namespace taldo::app::test
