/*
 * Checks the answer that lists training zone tables, with the optional threshold, zone set and
 * proposal records of a table. The cases work on a single table and wrap it in an answer just
 * before decoding, so each expected value is built in the same way as its input. Smaller tests
 * decode a zone or a table on its own to check what is left out, how equality works and which keys
 * exist.
 */
#include "api/models/ProfileZonesOut.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// Has the required members but no threshold, zone_set or proposal. Its one zone carries just a
// name, the least a zone needs.
const Json table =
    J(R"({"bounds_pct":[55,75],"discipline":"bike","kind":"power","metric":"ftp","model":"coggan",
                         "origin":"auto","unit":"W","zones":[{"name":"Z1"}]})");
// Has no zones member; each case adds its own.
const Json zonesAt = J(R"({"at":"2024-03-05T10:00:00Z","units":"metric"})");

// Puts the table into the answer as the only element of zones. The shared constant is copied by
// with and stays as it is.
Json zonesAnswer(const Json &t)
{
    return with(zonesAt, "/zones", Json::array({t}));
}

TEST(ProfileZonesOut, DecodesAndEncodesByItsKeys)
{
    const Json threshold = J(R"({"effective_from":"2024-03-01","metric":"ftp","origin":"test","unit":"W",
                                 "value":250})");
    const Json zoneSet = J(R"({"effective_from":"2024-03-01","id":"s1","warnings":[]})");
    const Json proposal = J(R"({"finding_id":"f1","value":260,"zones":[]})");
    // Sets all three optional records at once, so that one case shows they are kept side by side.
    const Json full =
        with(with(with(table, "/threshold", threshold), "/zone_set", zoneSet), "/proposal", proposal);
    // Empty bounds_pct and zones are kept as [], whereas a missing or null bounds_pct fails. The
    // pointer "/zones/0/extra" reaches into the first zone, and that unknown key is dropped like
    // the one on the table. A threshold accepts a null source and then leaves it out, but its
    // value must be a number, not the text "250".
    checkCases<ProfileZonesOut>({
        {"no tables", with(zonesAt, "/zones", Json::array()), with(zonesAt, "/zones", Json::array())},
        {"a table without its optional records", zonesAnswer(table), zonesAnswer(table)},
        {"empty bounds and zones",
         zonesAnswer(with(with(table, "/bounds_pct", Json::array()), "/zones", Json::array())),
         zonesAnswer(with(with(table, "/bounds_pct", Json::array()), "/zones", Json::array()))},
        {"a table with its optional records", zonesAnswer(full), zonesAnswer(full)},
        {"bounds_pct missing", zonesAnswer(without(table, "/bounds_pct")), std::nullopt},
        {"bounds_pct null", zonesAnswer(with(table, "/bounds_pct", nullptr)), std::nullopt},
        {"model missing", zonesAnswer(without(table, "/model")), std::nullopt},
        {"unknown keys in a table and a zone", zonesAnswer(with(with(table, "/extra", 1), "/zones/0/extra", true)),
         zonesAnswer(table)},
        {"a threshold without source", zonesAnswer(with(table, "/threshold", with(threshold, "/source", nullptr))),
         zonesAnswer(with(table, "/threshold", threshold))},
        {"a threshold whose value is a text",
         zonesAnswer(with(table, "/threshold", with(threshold, "/value", "250"))), std::nullopt},
        {"a zone set without warnings", zonesAnswer(with(table, "/zone_set", without(zoneSet, "/warnings"))),
         std::nullopt},
    });
}

TEST(ProfileZonesOut, AZoneWithOnlyItsNameEncodesOnlyItsName)
{
    // One optional bound is null and the others are missing, and both forms have to decode to no
    // value.
    const auto zone = decoded<ProfileZoneOut>(J(R"({"name":"Z2","hi":null})"));
    EXPECT_EQ(zone.hi, std::nullopt);
    EXPECT_EQ(zone.lo_pct, std::nullopt);
    // The exact text shows that hi is not written back as null.
    EXPECT_EQ(core::json::dump(core::json::encode(zone)), R"({"name":"Z2"})");
}

TEST(ProfileZonesOut, ZonesCompareByPresenceAndOrder)
{
    // A bound of 0 is a real value and must not be taken for an absent one.
    EXPECT_NE(decoded<ProfileZoneOut>(J(R"({"name":"Z1"})")),
              decoded<ProfileZoneOut>(J(R"({"name":"Z1","hi":0})")));
    // The same two zones swapped make the tables unequal.
    EXPECT_NE(decoded<ProfileZoneTableOut>(with(table, "/zones", J(R"([{"name":"Z1"},{"name":"Z2"}])"))),
              decoded<ProfileZoneTableOut>(with(table, "/zones", J(R"([{"name":"Z2"},{"name":"Z1"}])"))));
}

TEST(ProfileZonesOut, KeyNames)
{
    // Includes the optional keys, in alphabetical order; a field added to either record has to be
    // added here too.
    EXPECT_EQ(core::json::keys<ProfileZoneTableOut>(),
              (std::vector<std::string>{"bounds_pct", "discipline", "kind", "metric", "model", "origin",
                                        "proposal", "threshold", "unit", "zone_set", "zones"}));
    EXPECT_EQ(core::json::keys<ProfileZoneOut>(),
              (std::vector<std::string>{"hi", "hi_pct", "lo", "lo_pct", "name"}));
}

} // namespace
} // namespace taldo::api
