/*
 * Checks how the day picker turns ISO texts into a picked day, a shown month and Spanish wording.
 * The picked day and the shown month are separate state: picking a readable day moves the month
 * along, while paging moves the month and leaves the day alone. A minimum day limits both picking
 * and paging. Each test builds its own picker, so call order matters only within a test.
 */
#include "app/screens/components/DatePickerModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

// A day of the picker reads written out, with its year; a text that is no
// day reads as the em dash.
TEST(DatePickerModel, DaysAreReadWrittenOut)
{
    EXPECT_EQ(DatePickerModel::spokenDay(QStringLiteral("2026-12-29")), QStringLiteral("martes 29 de diciembre de 2026"));
    EXPECT_EQ(DatePickerModel::spokenDay(QStringLiteral("2024-02-29")), QStringLiteral("jueves 29 de febrero de 2024"));
    EXPECT_EQ(DatePickerModel::spokenDay(QStringLiteral("2025-01-05")), QStringLiteral("domingo 5 de enero de 2025"));
    // 2023 is no leap year, so its 29 February is refused instead of rolling over to 1 March.
    EXPECT_EQ(DatePickerModel::spokenDay(QStringLiteral("2023-02-29")), QStringLiteral("—"));
    EXPECT_EQ(DatePickerModel::spokenDay(QString()), QStringLiteral("—"));
}

TEST(DatePickerModel, ShowsThePickedDaysMonth)
{
    DatePickerModel picker;
    QSignalSpy picked(&picker, &DatePickerModel::dayChanged);
    picker.setDay("2024-03-13");
    EXPECT_EQ(picker.day(), "2024-03-13");
    EXPECT_EQ(picker.year(), 2024);
    EXPECT_EQ(picker.month(), 2) << "months count from 0, as the month grid does";
    EXPECT_EQ(picker.title(), "marzo 2024");
    // Writing the same day again must stay silent, so the spy still holds only the signal of the
    // first write.
    picker.setDay("2024-03-13");
    EXPECT_EQ(picked.count(), 1);

    picker.setDay("2024-13-40");
    EXPECT_EQ(picker.day(), "") << "an unreadable day picks nothing";
    EXPECT_EQ(picker.title(), "marzo 2024") << "and leaves the month";
}

TEST(DatePickerModel, PagesAcrossYears)
{
    DatePickerModel picker;
    picker.setDay("2024-01-31");
    picker.previousMonth();
    EXPECT_EQ(picker.title(), "diciembre 2023");
    picker.nextMonth();
    // Two steps from December 2023 pass January and reach February, although the picked 31st does
    // not exist there.
    picker.nextMonth();
    EXPECT_EQ(picker.title(), "febrero 2024");
    EXPECT_EQ(picker.day(), "2024-01-31") << "paging does not pick";
    // Month 1 is February: 2024 has a 29th and yields its text, 2023 has none and yields an empty
    // one.
    EXPECT_EQ(DatePickerModel::isoOf(2024, 1, 29), "2024-02-29");
    EXPECT_EQ(DatePickerModel::isoOf(2023, 1, 29), "");
}

TEST(DatePickerModel, MinimumDayLimitsPickingAndPaging)
{
    DatePickerModel picker;
    picker.setMinimumDay("2024-03-13");
    EXPECT_EQ(picker.title(), "marzo 2024") << "with no day, the minimum's month";
    EXPECT_FALSE(picker.canGoBack());
    picker.previousMonth();
    EXPECT_EQ(picker.title(), "marzo 2024");
    EXPECT_FALSE(picker.isSelectable("2024-03-12"));
    EXPECT_TRUE(picker.isSelectable("2024-03-13"));
    EXPECT_FALSE(picker.pick("2024-03-12"));
    EXPECT_EQ(picker.day(), "");
    EXPECT_TRUE(picker.pick("2024-04-02"));
    EXPECT_EQ(picker.title(), "abril 2024");
    EXPECT_TRUE(picker.canGoBack());
    EXPECT_TRUE(picker.isPicked("2024-04-02"));
    EXPECT_FALSE(picker.isPicked("2024-04-03"));

    // An empty minimum lifts both limits: from April, two pages back pass March, where paging
    // stopped before, and reach February.
    picker.setMinimumDay("");
    picker.previousMonth();
    picker.previousMonth();
    EXPECT_EQ(picker.title(), "febrero 2024");
    EXPECT_TRUE(picker.isSelectable("1999-01-01"));
}

} // namespace
} // namespace taldo::app::test
