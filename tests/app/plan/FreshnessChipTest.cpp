/*
 * Checks the wording of the chips that tell how old the plan's data is. A fetch time is compared
 * with now by local calendar day, so each test first fixes the process's time zone. The chip list
 * puts an account or connection warning, if there is one, before the data chip.
 */
#include "app/screens/plan/FreshnessChip.h"

#include "PlanFixtures.h"
#include "app/support/LocalDate.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;

TEST(FreshnessChip, LabelsTheLocalDayAndTime)
{
    LocalZone zone("Europe/Madrid");
    const auto now = at("2024-03-13T15:00:00Z");
    // Madrid is at UTC+1 in March and UTC+2 in August. Thus 22:59Z on the 12th is still yesterday
    // at 23:59, one minute later it is today at 00:00, and 10:30Z in August reads 12:30.
    const std::pair<const char *, const char *> rows[] = {
        {"2024-03-13T06:05:00Z", "hoy 07:05"},
        {"2024-03-12T22:59:00Z", "ayer 23:59"},
        {"2024-03-12T23:00:00Z", "hoy 00:00"},
        {"2024-03-14T08:00:00Z", "mañana 09:00"},
        {"2024-03-04T10:30:00Z", "lun 4 mar 11:30"},
        {"2024-08-17T10:30:00Z", "sáb 17 ago 12:30"},
    };
    for (const auto &[fetched, label] : rows)
        EXPECT_EQ(FreshnessChip::label(at(fetched), now), label) << fetched;
}

TEST(FreshnessChip, TodayIsTheLocalDayWestOfUtc)
{
    LocalZone zone("America/Los_Angeles");
    const auto lateEvening = at("2024-03-15T06:30:00Z");  // 23:30 on the 14th, daylight time
    // In UTC it is already the 15th, so a label built from the UTC day would disagree here.
    EXPECT_EQ(LocalDate::isoDay(lateEvening), "2024-03-14");
    EXPECT_EQ(LocalDate::hourMinute(lateEvening), "23:30");
    EXPECT_EQ(FreshnessChip::label(lateEvening, lateEvening), "hoy 23:30");
}

TEST(FreshnessChip, AccountOrConnectionThenData)
{
    LocalZone zone("UTC");
    const auto now = at("2024-03-13T12:00:00Z");
    const auto fetched = at("2024-03-13T07:05:00Z");
    struct Row {
        const char *name;
        bool signedOut, online;
        std::optional<core::Instant> fetchedAt;
        std::vector<ChipText> chips;
    };
    // Being signed out hides the connection warning, so at most one warning shows. The data chip
    // is present in each row, with its own text when nothing was fetched.
    const Row rows[] = {
        {"signed out and offline: only the account", true, false, fetched,
         {{"Sin cuenta", ChipTone::warn}, {"Datos de hoy 07:05", ChipTone::neutral}}},
        {"offline", false, false, std::nullopt,
         {{"Sin conexión", ChipTone::warn}, {"Sin datos en caché", ChipTone::neutral}}},
        {"online with no fetch", false, true, std::nullopt, {{"Sin datos en caché", ChipTone::neutral}}},
        {"online", false, true, fetched, {{"Datos de hoy 07:05", ChipTone::neutral}}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FreshnessChip::chips(row.signedOut, row.online, row.fetchedAt, now), row.chips) << row.name;
}

} // namespace
} // namespace taldo::app::test
