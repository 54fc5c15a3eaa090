/*
 * Checks the thresholds answer in two parts. The first covers its JSON form, where each entry has
 * a map of values by source and may have a value in force. The second covers the lookups built on
 * it, which pick the value of a metric from the decoded entries. The lookup tests also build their
 * input as JSON and decode it, so they start from the same kind of records as real answers.
 */
#include "api/models/ThresholdsOut.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// Has the four required keys; activity_id and source are optional.
const Json value = J(R"({"effective_from":"2024-03-01","origin":"test","unit":"W","value":250})");
// The map by_source is required but may be empty, while in_force and taldo may be missing.
const Json entry = J(R"({"by_source":{},"discipline":"bike","metric":"ftp"})");

TEST(ThresholdsOut, DecodesAndEncodesByItsKeys)
{
    const Json at = J(R"({"at":"2024-03-05T10:00:00Z","items":[]})");
    // Wraps one entry in a complete answer, so that the cases below need to state only what they
    // change in the entry.
    const auto items = [&](const Json &e) { return with(at, "/items", Json::array({e})); };
    // A null by_source fails, but a null in_force or taldo is just left out. The names inside
    // by_source are data and not fixed keys, so "/by_source/tp" adds a value under tp that has to
    // survive the round trip.
    checkCases<ThresholdsOut>({
        {"no items", at, at},
        {"an empty by_source", items(entry), items(entry)},
        {"without by_source", items(without(entry, "/by_source")), std::nullopt},
        {"by_source null", items(with(entry, "/by_source", nullptr)), std::nullopt},
        {"in_force and taldo null", items(with(with(entry, "/in_force", nullptr), "/taldo", nullptr)),
         items(entry)},
        {"in_force without unit", items(with(entry, "/in_force", without(value, "/unit"))), std::nullopt},
        {"values by source", items(with(entry, "/by_source/tp", with(value, "/source", "tp"))),
         items(with(entry, "/by_source/tp", with(value, "/source", "tp")))},
        {"a value with its activity", items(with(entry, "/in_force", with(value, "/activity_id", "a1"))),
         items(with(entry, "/in_force", with(value, "/activity_id", "a1")))},
    });
}

TEST(ThresholdsOut, AValueWithoutActivityAndSourceHasFourKeys)
{
    const auto decodedValue = decoded<ThresholdValue>(value);
    EXPECT_EQ(decodedValue.activity_id, std::nullopt);
    EXPECT_EQ(decodedValue.source, std::nullopt);
    // Four members are left, so neither optional key was written as null.
    EXPECT_EQ(core::json::encode(decodedValue).size(), 4u);
}

TEST(ThresholdsOut, BySourceComparesAsAMap)
{
    // Adds tp before taldo; the text below lists them the other way round.
    const Json a = with(with(entry, "/by_source/tp", value), "/by_source/taldo", with(value, "/value", 260));
    const Json b = J(R"({"discipline":"bike","metric":"ftp","by_source":{}})");
    // Joined as text so that the order of the members is really the one written here, with taldo
    // at 260 before tp at 250.
    const auto reordered =
        core::json::parse(R"({"by_source":{"taldo":)" + core::json::dump(with(value, "/value", 260)) +
                          R"(,"tp":)" + core::json::dump(value) + R"(},"discipline":"bike","metric":"ftp"})");
    EXPECT_EQ(decoded<ThresholdEntry>(a), decoded<ThresholdEntry>(reordered));
    EXPECT_NE(decoded<ThresholdEntry>(a), decoded<ThresholdEntry>(b));
    // The values differ by one, 250 against 251, in the taldo member alone.
    EXPECT_NE(decoded<ThresholdEntry>(with(entry, "/taldo", value)),
              decoded<ThresholdEntry>(with(entry, "/taldo", with(value, "/value", 251))));
}

TEST(ThresholdsOut, KeyNames)
{
    // The source names are not listed, because they are keys of the map and not of the record.
    EXPECT_EQ(core::json::keys<ThresholdEntry>(),
              (std::vector<std::string>{"by_source", "discipline", "in_force", "metric", "taldo"}));
    EXPECT_EQ(core::json::keys<ThresholdsOut>(), (std::vector<std::string>{"at", "items"}));
}

// Gives the lookups real decoded records from a few JSON entries.
ThresholdsOut thresholdsOf(std::initializer_list<Json> entries)
{
    // Starts as an explicit array, so that a call without entries yields [] and not null.
    Json items = Json::array();
    for (const auto &e : entries)
        items.push_back(e);
    return decoded<ThresholdsOut>(Json{{"at", "2024-03-05T10:00:00Z"}, {"items", items}});
}

TEST(ThresholdsOut, TheFtpComesFromTheBikeEntryElseTheFirst)
{
    // The values in force differ, 300 for run and 250 for bike, so a result shows which entry it
    // came from.
    const Json run = with(with(entry, "/discipline", "run"), "/in_force", with(value, "/value", 300));
    const Json bike = with(entry, "/in_force", value);
    const Json bikeWithout = entry;
    // The expected result of each lookup: ftp for thresholdInForce and launchFtp for
    // firstThresholdInForce.
    struct Row
    {
        const char *name;
        ThresholdsOut thresholds;
        std::optional<double> ftp;
        std::optional<double> launchFtp;
    };
    // With run listed before bike, both lookups still return 250 from the bike entry. They part
    // only when the bike entry has no value in force: thresholdInForce stays with that entry and
    // returns nothing, while firstThresholdInForce moves on to the run entry and returns 300.
    const Row rows[] = {
        {"no entries", thresholdsOf({}), std::nullopt, std::nullopt},
        {"another discipline, then bike", thresholdsOf({run, bike}), 250, 250},
        {"only another discipline", thresholdsOf({run}), 300, 300},
        {"only a bike entry without a value in force", thresholdsOf({bikeWithout}), std::nullopt,
         std::nullopt},
        {"a bike entry without a value, then another discipline", thresholdsOf({bikeWithout, run}),
         std::nullopt, 300},
        {"another metric", thresholdsOf({with(bike, "/metric", "cp")}), std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto inForce = thresholdInForce(row.thresholds, "ftp");
        // Reduces the threshold to its number, so that a missing result compares equal to an empty
        // expectation.
        EXPECT_EQ(inForce ? std::optional(inForce->value) : std::nullopt, row.ftp);
        const auto launch = firstThresholdInForce(row.thresholds, "ftp");
        EXPECT_EQ(launch ? std::optional(launch->value) : std::nullopt, row.launchFtp);
    }
}

TEST(ThresholdsOut, NeitherBySourceNorTaldoStandsInForTheValueInForce)
{
    // Both other places hold a value of 250, and in_force is absent.
    const auto thresholds = thresholdsOf({with(with(entry, "/by_source/tp", value), "/taldo", value)});
    // The entry itself is found, so the empty result below is due to the missing in_force and not
    // to a failed search.
    EXPECT_NE(thresholdEntry(thresholds, "ftp"), nullptr);
    EXPECT_EQ(thresholdInForce(thresholds, "ftp"), std::nullopt);
}

} // namespace
} // namespace taldo::api
