/*
 * Checks the default rules and the two ways of reading them, which differ in strictness. The map
 * form is lenient: absent, unknown or non-finite entries leave the default in place. The JSON form
 * is strict: a missing key or a value of the wrong type throws. Both cover the same 22 keys.
 */
#include "core/program/LiveRules.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::core {
namespace {

TEST(LiveRules, DefaultsHoldTheTable)
{
    const auto &d = LiveRules::defaults();
    EXPECT_EQ(d.erg_transition_s, 3);
    EXPECT_EQ(d.spiral_cadence_rpm, 55);
    EXPECT_EQ(d.spiral_power_drop, 0.2);
    EXPECT_EQ(d.spiral_cut, 0.15);
    EXPECT_EQ(d.autopause_s, 5);
    // Zero is a real default here, so code must not read it as a missing value.
    EXPECT_EQ(d.ramp_fail_cadence_rpm, 0);
    EXPECT_EQ(d.ramp_fail_s, 15);
    EXPECT_EQ(d.sim_cw, 0.51);
    EXPECT_EQ(d.sim_crr, 0.004);
    EXPECT_EQ(d.grade_step_pct, 0.5);
    EXPECT_EQ(d.resistance_step_pct, 5);
    EXPECT_EQ(d.intensity_step_pct, 5);
    EXPECT_EQ(d.extend_s, 60);
}

TEST(LiveRules, MapTakesPresentKeysAndDefaultsTheRest)
{
    auto expected = LiveRules::defaults();
    expected.autopause_s = 8;
    EXPECT_EQ(LiveRules::fromDictionary({{"autopause_s", 8}}), expected);
    EXPECT_EQ(LiveRules::fromDictionary({{"not_a_rule", 1}}), LiveRules::defaults());
    EXPECT_EQ(LiveRules::fromDictionary({}), LiveRules::defaults());
    // Odd values are taken as they come.
    EXPECT_EQ(LiveRules::fromDictionary({{"spiral_cut", -3}}).spiral_cut, -3);
}

TEST(LiveRules, NonFiniteValuesTakeTheirDefault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto rules = LiveRules::fromDictionary({{"erg_transition_s", nan}, {"spiral_cut", inf}, {"extend_s", -inf}});
    // NaN never equals itself, so equality with the defaults also proves that no NaN was kept.
    EXPECT_EQ(rules, LiveRules::defaults());

    auto odd = LiveRules::defaults();
    odd.spiral_cut = nan;
    odd.autopause_s = 0.5;
    auto expected = LiveRules::defaults();
    expected.autopause_s = 0.5;
    // Only the NaN field is replaced; 0.5 is finite, so it stays although it differs from the
    // default of 5.
    EXPECT_EQ(odd.finiteOrDefault(), expected);
}

TEST(LiveRules, DictionaryRoundTrips)
{
    const auto map = LiveRules::defaults().dictionary();
    // A new rule changes this count and the one in the JSON case below; both must be updated
    // together.
    EXPECT_EQ(map.size(), 22u);
    EXPECT_EQ(map.at("ramp_fail_cadence_rpm"), 0);
    EXPECT_EQ(LiveRules::fromDictionary(map), LiveRules::defaults());

    LiveRules custom = LiveRules::defaults();
    custom.target_step_w = 25;
    custom.sim_cw = 0.4;
    EXPECT_EQ(LiveRules::fromDictionary(custom.dictionary()), custom);
}

TEST(LiveRules, JsonNeedsAllKeys)
{
    const auto text = json::encodeText(LiveRules::defaults());
    EXPECT_EQ(json::decodeText<LiveRules>(text), LiveRules::defaults());
    EXPECT_EQ(json::keys<LiveRules>().size(), 22u);

    for (const auto &key : json::keys<LiveRules>()) {
        // Encoded afresh on each pass, so exactly one key is missing at a time and each is shown
        // to be required.
        auto j = json::encode(LiveRules::defaults());
        j.erase(key);
        EXPECT_THROW(json::decode<LiveRules>(j), json::DecodeError) << key;
        // The map form of the same keys still works, with the default.
        std::map<std::string, double> map = LiveRules::defaults().dictionary();
        map.erase(key);
        EXPECT_EQ(LiveRules::fromDictionary(map), LiveRules::defaults()) << key;
    }
    auto j = json::encode(LiveRules::defaults());
    // A number written as a string is refused, not converted.
    j["sim_cw"] = "0.5";
    EXPECT_THROW(json::decode<LiveRules>(j), json::DecodeError);
}

} // namespace
} // namespace taldo::core
