/*
 * Checks the time and identifier types that the core builds on. An Instant counts seconds from
 * 2001-01-01 UTC and converts to Unix time and ISO 8601 text, clamping at the ends instead of
 * overflowing. The calendar functions beneath such dates are tested as inverses of each other, and
 * Uuid is tested for parsing, printing and random creation.
 */
#include "core/support/Instant.h"
#include "core/support/Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace taldo::core {
namespace {

TEST(Instant, ConvertsBetweenReferenceAndUnixTime)
{
    // 978307200 is the 11323 days from 1970-01-01 to 2001-01-01 times 86400 seconds.
    EXPECT_EQ(Instant{0}.unixSeconds(), 978307200.0);
    EXPECT_EQ(Instant::fromUnixSeconds(978307200.0).secondsSinceReference, 0.0);
    EXPECT_EQ(Instant::fromUnixMilliseconds(978307200123).unixMilliseconds(), 978307200123);
    // A value beyond the 64-bit range saturates.
    EXPECT_EQ(Instant{1e300}.unixMilliseconds(), std::numeric_limits<std::int64_t>::max());
}

TEST(Instant, WritesAndReadsIso8601)
{
    struct Case {
        double sinceReference;
        const char *whole;
        const char *fractional;
    };
    // Times before the reference must round down, not towards zero: -0.25 s belongs to 23:59:59 of
    // the day before, with .750 as its fraction. The fractions used are exact in binary, so
    // parsing can be compared with ==.
    const Case cases[] = {
        {0, "2001-01-01T00:00:00Z", "2001-01-01T00:00:00.000Z"},
        {-0.25, "2000-12-31T23:59:59Z", "2000-12-31T23:59:59.750Z"},
        {731478896.5, "2024-03-07T04:34:56Z", "2024-03-07T04:34:56.500Z"},
        {-978307200, "1970-01-01T00:00:00Z", "1970-01-01T00:00:00.000Z"},
        {-978307200 - 86400, "1969-12-31T00:00:00Z", "1969-12-31T00:00:00.000Z"},
    };
    for (const auto &c : cases) {
        const Instant i{c.sinceReference};
        EXPECT_EQ(i.iso8601(), c.whole);
        EXPECT_EQ(i.iso8601(true), c.fractional);
        EXPECT_EQ(Instant::parseIso8601(c.fractional), i) << c.fractional;
    }
    // The offset is subtracted to reach UTC, so 12:00 at +02:00 is 10:00Z and 12:00 at -0130 is
    // 13:30Z.
    EXPECT_EQ(Instant::parseIso8601("2024-02-29T12:00:00+02:00")->iso8601(), "2024-02-29T10:00:00Z");
    EXPECT_EQ(Instant::parseIso8601("2024-02-29T12:00:00-0130")->iso8601(), "2024-02-29T13:30:00Z");
    EXPECT_EQ(Instant::parseIso8601("2024-02-29T12:00:00.123456Z")->iso8601(true), "2024-02-29T12:00:00.123Z");
    // Includes a 29 February in a common year, hour 24, a missing zone, trailing text and a point
    // without digits.
    for (const char *bad : {"2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-01-01 00:00:00Z",
                            "2024-01-01T00:00:00", "2024-01-01T24:00:00Z", "2024-01-01T00:00:00Zx", "",
                            "2024-01-01T00:00:00.Z", "24-01-01T00:00:00Z"})
        EXPECT_EQ(Instant::parseIso8601(bad), std::nullopt) << bad;
    // Far outside four-digit years the text is clamped, never garbage.
    EXPECT_EQ(Instant{1e300}.iso8601(), "9999-12-31T23:59:59Z");
    EXPECT_EQ(Instant{-1e300}.iso8601(), "0001-01-01T00:00:00Z");
}

TEST(Calendar, CivilDaysRoundTrip)
{
    // Steps of 997 days sample about 2190 years on either side of 1970 and land on varying days
    // and months.
    for (std::int64_t d = -800000; d < 800000; d += 997)
        EXPECT_EQ(calendar::daysFromCivil(calendar::civilFromDays(d).year, calendar::civilFromDays(d).month,
                                          calendar::civilFromDays(d).day),
                  d);
    EXPECT_EQ(calendar::daysFromCivil(2001, 1, 1), 11323);
    // 2000 is a leap year because 400 divides it; 1900 is not, as a century year.
    EXPECT_EQ(calendar::daysInMonth(2000, 2), 29u);
    EXPECT_EQ(calendar::daysInMonth(1900, 2), 28u);
}

TEST(Uuid, ReadsEitherCaseAndWritesUpperCase)
{
    const auto u = Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->toString(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"), u);
    EXPECT_EQ(u->bytes[0], 0x6B);
    EXPECT_EQ(Uuid::fromBytes(u->bytes), u);
    for (const char *bad : {"", "6ba7b8109dad11d180b400c04fd430c8", "6ba7b810-9dad-11d1-80b4-00c04fd430cg",
                            "6ba7b810-9dad-11d1-80b4_00c04fd430c8", "{6ba7b810-9dad-11d1-80b4-00c04fd430c}"})
        EXPECT_EQ(Uuid::parse(bad), std::nullopt) << bad;
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) {
        const auto r = Uuid::random();
        // The high half of byte 6 holds the UUID version, 4 for random ones.
        EXPECT_EQ(r.bytes[6] >> 4, 4);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_TRUE(Uuid{}.isNil());
}

} // namespace
} // namespace taldo::core
