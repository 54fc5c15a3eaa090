/*
 * Pins the Spanish texts, enabled flags and column widths that the tests screen shows, along with
 * the schedule target's identity and the tone of its banners. The checks call static functions
 * with plain values or build a small value object, so no widget is created. Two helpers build the
 * API records that feed them, and their fixed values come back inside the expected strings.
 * Strings are compared whole, so a change of wording or spacing has to be made here as well.
 */
#include "app/support/MessageTone.h"
#include "app/screens/tests/MetabolicTestCard.h"
#include "app/screens/tests/ScheduleTarget.h"
#include "app/screens/tests/TestCard.h"
#include "app/screens/tests/TestsView.h"

#include "core/plan/PlanHelpers.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;

// Only the metrics vary. The rest reappears in the expectations: 0.8 as "80 %" on a chip, "ramp"
// and "Rampa" as the schedule target's id and name.
api::CalibProtocolOut screenProtocol(std::vector<std::string> metrics)
{
    api::CalibProtocolOut p;
    p.id = "ramp";
    p.name = "Rampa";
    p.duration_label = "25 min";
    p.confidence = 0.8;
    p.metrics = std::move(metrics);
    return p;
}

// The name is optional because a visit without one has its own outcome: its row reads "Visita".
api::PlanCalendarPlanned visit(std::string id, std::string day, std::optional<std::string> name)
{
    api::PlanCalendarPlanned v;
    v.id = std::move(id);
    v.day = std::move(day);
    v.name = std::move(name);
    return v;
}

TEST(TestCard, ChipsAndEnables)
{
    // Without metrics the duration and confidence chips remain. U+202F is a narrow no-break space,
    // so an ordinary space before the percent sign would fail the comparison.
    EXPECT_EQ(TestCard::chips(screenProtocol({})), (std::vector<ChipText>{{"25 min", ChipTone::neutral},
                                                                    {"Confianza 80\u202F%", ChipTone::neutral}}));
    EXPECT_EQ(TestCard::chips(screenProtocol({"ftp", "cp"})).back(), (ChipText{"CP", ChipTone::neutral}));
    struct Row {
        bool busy, online, doNow, schedule;
    };
    // All four combinations of busy and online. Being busy blocks both buttons, while being
    // offline blocks scheduling alone.
    const Row rows[] = {{false, true, true, true}, {false, false, true, false}, {true, true, false, false},
                        {true, false, false, false}};
    for (const auto &row : rows) {
        EXPECT_EQ(TestCard::doNowEnabled(row.busy), row.doNow);
        EXPECT_EQ(TestCard::scheduleEnabled(row.busy, row.online), row.schedule);
    }
    EXPECT_EQ(TestCard::expandTitle(false), "Detalle");
    EXPECT_EQ(TestCard::expandTitle(true), "Menos");
}

TEST(MetabolicTestCard, VisitsAndPlannedRows)
{
    api::MetabolicProtocolOut battery;
    api::MetabolicVisitOut first;
    first.name = "Visita 1";
    first.day_offset = 0;
    // 3900 s is 1 h and 5 min, hence "1:05:00". The day offset is printed as it stands, so the
    // first visit falls on "día 0".
    first.total_s = 3900;
    battery.visits = {first};
    EXPECT_EQ(MetabolicTestCard::visitRows(battery),
              (std::vector<MetabolicTestCard::VisitRow>{{"Visita 1", "día 0 · 1:05:00"}}));

    const std::vector<api::PlanCalendarPlanned> planned{visit("a", "2024-03-13", std::nullopt),
                                                        visit("b", "2024-03-20", std::string("Sprint"))};
    // The second argument is today, which turns the first date into "Hoy". The set holds the ids
    // being worked on: "a" disables its own row and leaves "b" enabled.
    const auto rows = MetabolicTestCard::plannedRows(planned, "2024-03-13", {"a"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (MetabolicTestCard::PlannedRow{"a", "Hoy · Visita", false}));
    EXPECT_EQ(rows[1], (MetabolicTestCard::PlannedRow{"b", core::PlanHelpers::shortDate("2024-03-20") + " · Sprint",
                                                      true}));
    EXPECT_TRUE(MetabolicTestCard::scheduleEnabled(true, {"a"}));
    // The key "metabolic" stands for scheduling the battery, not for a visit. It leaves the rows
    // enabled and blocks scheduling, whereas a busy visit such as "a" does the reverse.
    for (const auto &row : MetabolicTestCard::plannedRows(planned, "2024-03-13", {"metabolic"}))
        EXPECT_TRUE(row.enabled);
    EXPECT_FALSE(MetabolicTestCard::scheduleEnabled(true, {"metabolic"}));
    EXPECT_FALSE(MetabolicTestCard::scheduleEnabled(false, {}));
    EXPECT_TRUE(MetabolicTestCard::scheduleEnabled(true, {}));
}

TEST(TestsView, HeaderHintAndOnlineFlag)
{
    struct Row {
        const char *name;
        bool signedOut, online;
        std::optional<std::string> hint;
        bool cardsOnline;
    };
    // The account is looked at before the connection, so a guest who is offline is told about the
    // account. The cards count as online only with both.
    const Row rows[] = {
        {"guest online", true, true, "Programar necesita tu cuenta TALDO.", false},
        {"signed in offline", false, false, "Programar necesita conexión; «Hacer ahora» usa la copia descargada.",
         false},
        {"guest offline: the account wins", true, false, "Programar necesita tu cuenta TALDO.", false},
        {"signed in online", false, true, std::nullopt, true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(TestsView::headerHint(row.signedOut, row.online), row.hint) << row.name;
        EXPECT_EQ(TestsView::online(row.signedOut, row.online), row.cardsOnline) << row.name;
    }
    EXPECT_TRUE(TestsView::emptyCatalogueShown(true, false));
    EXPECT_FALSE(TestsView::emptyCatalogueShown(true, true));
    EXPECT_FALSE(TestsView::emptyCatalogueShown(false, false));
}

TEST(TestsView, GridColumns)
{
    // The widths fit cells of at least 340 with gaps of 16. Two columns need 2 × 340 + 16 = 696,
    // so 695 still gives one. At 1400 three columns get (1400 − 32) / 3 = 456, since four would
    // need 1408. Below 340 the single column takes whatever width there is.
    const std::pair<double, TestsView::Grid> rows[] = {
        {0, {1, 0}},     {200, {1, 200}},  {339, {1, 339}},    {695, {1, 695}},
        {696, {2, 340}}, {700, {2, 342}},  {1100, {3, 356}},   {1400, {3, 456}},
    };
    for (const auto &[width, grid] : rows) {
        const auto got = TestsView::grid(width);
        EXPECT_EQ(got.columns, grid.columns) << width;
        EXPECT_DOUBLE_EQ(got.cellWidth, grid.cellWidth) << width;
    }
}

TEST(ScheduleTarget, IdentityNameAndNote)
{
    const ScheduleTarget calibration{screenProtocol({})};
    EXPECT_FALSE(calibration.isMetabolic());
    EXPECT_EQ(calibration.id(), "ramp");
    EXPECT_EQ(calibration.name(), "Rampa");
    EXPECT_EQ(calibration.note(), std::nullopt);
    api::MetabolicProtocolOut battery;
    battery.id = "qv7_metabolic";
    battery.name = "Batería QV-7";
    const ScheduleTarget metabolic{battery};
    // The prefix tells a metabolic target from a calibration one, whose id is passed through
    // unchanged.
    EXPECT_EQ(metabolic.id(), "metabolic.qv7_metabolic");
    EXPECT_EQ(metabolic.name(), "Batería QV-7");
    EXPECT_EQ(metabolic.note(), "Fecha de la primera visita; TALDO crea las demás según el protocolo.");
}

TEST(MessageTone, BannerTones)
{
    EXPECT_EQ(bannerTone(MessageTone::good), ChipTone::good);
    EXPECT_EQ(bannerTone(MessageTone::bad), ChipTone::bad);
    EXPECT_EQ(bannerTone(MessageTone::neutral), ChipTone::neutral);
}

} // namespace
} // namespace taldo::app::test
