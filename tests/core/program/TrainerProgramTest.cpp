/*
 * Exercises how a training program is written to and read from JSON, and what its threshold
 * lookup, live rules, test detection and ERG normalisation return. Apart from the schema-name
 * test, each case starts from sample(), which builds a fresh program on every call. It then
 * changes a field or a JSON key, so a failure points at that change. No state passes from one test
 * to the next.
 */
#include "core/program/TrainerProgram.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

// Sets just the index and kind, so optional values such as erg_w and the targets start absent and
// a test adds what it needs.
ProgramStep step(std::int64_t index)
{
    ProgramStep s;
    s.index = index;
    s.kind = "work";
    return s;
}

// The first step carries watts, a ramp end and a percentage target while the second leaves them
// absent, so one program covers both present and absent keys. The two "ftp" thresholds hold
// different values, 250 and 240, so a lookup shows which entry it took.
TrainerProgram sample()
{
    TrainerProgram p;
    p.kind = "library";
    p.title = "Umbral 2x20";
    p.on = "2026-12-16";
    auto a = step(0);
    a.duration_s = 600;
    a.erg_w = 150;
    a.control = Control::erg;
    a.ramp_to_w = 200;
    a.target_pct = std::vector<double>{60, 80};
    auto b = step(1);
    b.kind = "free";
    p.steps = {a, b};
    p.thresholds = {{"ftp", 250, "W", "2026-11-01", "manual", std::nullopt}, {"ftp", 240, "W", std::nullopt, "server", "x"}};
    p.power_zones = {{"Z1", 0, 137.5}, {"Z2", 137.5, std::nullopt}};
    p.power_zones_model = "manual";
    p.hr_zones_model = "manual";
    p.rules = {{"autopause_s", 8}};
    p.wbal_model = WBalModel{"skiba", 1.2, "servidor"};
    return p;
}

TEST(TrainerProgram, JsonRoundTripOmitsAbsentKeys)
{
    const auto p = sample();
    const auto j = json::encode(p);
    for (const char *key : {"planned_id", "road", "missing", "protocol_id", "road_missing", "total_s"})
        EXPECT_FALSE(j.contains(key)) << key;
    EXPECT_TRUE(j.at("steps").at(0).contains("ramp_to_w"));
    EXPECT_FALSE(j.at("steps").at(1).contains("erg_w"));
    // all_out is a plain flag, not an optional: it is written even when false, because reading
    // requires the key.
    EXPECT_EQ(j.at("steps").at(1).at("all_out"), false);
    EXPECT_EQ(json::decode<TrainerProgram>(j), p);
}

TEST(TrainerProgram, ReadingRules)
{
    auto j = json::encode(sample());
    // Unknown keys are ignored at both the program and the step level, and a missing optional key
    // reads as absent.
    j["unknown"] = 3;
    j["steps"][0]["extra"] = "x";
    j["steps"][0].erase("ramp_to_w");
    const auto p = json::decode<TrainerProgram>(j);
    EXPECT_EQ(p.steps[0].ramp_to_w, std::nullopt);

    auto badControl = json::encode(sample());
    // Enum text is matched with its case, so "erg" reads and "ERG" is refused.
    badControl["steps"][0]["control"] = "ERG";
    EXPECT_THROW(json::decode<TrainerProgram>(badControl), json::DecodeError);

    // These keys have no fallback on reading. The second step shows it for values that look like
    // defaults: all_out is false there, yet leaving it out is still an error.
    for (const char *key : {"all_out", "ramp_failure", "index", "kind", "control"}) {
        auto bad = json::encode(sample());
        bad["steps"][1].erase(key);
        EXPECT_THROW(json::decode<TrainerProgram>(bad), json::DecodeError) << key;
    }
    auto fractional = json::encode(sample());
    // erg_w holds whole watts, so 150 reads while 150.5 is refused rather than rounded.
    fractional["steps"][0]["erg_w"] = 150.5;
    EXPECT_THROW(json::decode<TrainerProgram>(fractional), json::DecodeError);

    auto noRules = json::encode(sample());
    noRules.erase("rules");
    EXPECT_THROW(json::decode<TrainerProgram>(noRules), json::DecodeError);

    // An empty rules object is valid and yields the default live rules, unlike a missing rules
    // key, which is an error.
    auto emptyRules = json::encode(sample());
    emptyRules["rules"] = json::Json::object();
    const auto empty = json::decode<TrainerProgram>(emptyRules);
    EXPECT_TRUE(empty.rules.empty());
    EXPECT_EQ(empty.liveRules(), LiveRules::defaults());
}

TEST(TrainerProgram, WBalModelSourceIsRequired)
{
    auto j = json::encode(sample());
    j["wbal_model"].erase("source");
    EXPECT_THROW(json::decode<TrainerProgram>(j), json::DecodeError);
}

TEST(TrainerProgram, ThresholdLookup)
{
    const auto p = sample();
    // Both entries match "ftp"; the result is 250, the one listed first. Keys are compared with
    // their case.
    EXPECT_EQ(p.threshold("ftp"), 250);
    EXPECT_EQ(p.threshold("FTP"), std::nullopt);
    EXPECT_EQ(p.threshold("cp"), std::nullopt);
}

TEST(TrainerProgram, LiveRulesFromTheMap)
{
    // A rule in the map replaces just its own default: autopause_s becomes 8 and the others keep
    // theirs.
    auto expected = LiveRules::defaults();
    expected.autopause_s = 8;
    EXPECT_EQ(sample().liveRules(), expected);
}

TEST(TrainerProgram, TestDetection)
{
    auto p = sample();
    EXPECT_FALSE(p.isTest());
    // Having a protocol id is not enough to count as a test; the id itself decides.
    p.protocol_id = "qv7_metabolic";
    EXPECT_FALSE(p.isTest());
    p.protocol_id = "bike_ramp";
    EXPECT_TRUE(p.isTest());
}

TEST(TrainerProgram, ErgNormalisedOnlyForTests)
{
    auto p = sample();
    // This step has a target but no erg_w, so normalising would alter it. Equality therefore
    // proves that a program that is not a test comes back untouched.
    p.steps[1].target_lo_w = 200;
    EXPECT_EQ(p.ergNormalised(), p);
    p.protocol_id = "qv7_metabolic";
    EXPECT_EQ(p.ergNormalised(), p);
}

TEST(TrainerProgram, ErgNormalisedHoldsEveryStepWithWatts)
{
    auto p = sample();
    p.protocol_id = "bike_ramp";
    // The steps cover each source of the held watts. An existing erg_w stays at 150; otherwise the
    // low target is used, 212.5 rounding to 213 even though a high of 230 is present; a high
    // target alone gives 180.4, rounded to 180. A step without watts is left as it was.
    auto held = step(0);
    held.erg_w = 150;
    auto low = step(1);
    low.target_lo_w = 212.5;
    low.target_hi_w = 230;
    auto high = step(2);
    high.target_hi_w = 180.4;
    auto none = step(3);
    none.notes = "libre";
    p.steps = {held, low, high, none};

    const auto out = p.ergNormalised();
    ASSERT_EQ(out.steps.size(), 4u);
    EXPECT_EQ(out.steps[0].control, Control::erg);
    EXPECT_EQ(out.steps[0].erg_w, 150);
    EXPECT_EQ(out.steps[1].control, Control::erg);
    EXPECT_EQ(out.steps[1].erg_w, 213);
    EXPECT_EQ(out.steps[1].target_lo_w, 212.5);
    EXPECT_EQ(out.steps[2].erg_w, 180);
    EXPECT_EQ(out.steps[3], none);
    auto rest = out;
    // With the original steps put back the programs must be equal, which shows that no field
    // outside steps changed. The last check shows that the source program was not modified.
    rest.steps = p.steps;
    EXPECT_EQ(rest, p);
    EXPECT_EQ(p.steps[1].erg_w, std::nullopt);
}

TEST(TrainerProgram, SchemaNames)
{
    EXPECT_EQ(json::schemaName<TrainerProgram>(), "TrainerProgramOut");
    EXPECT_EQ(json::schemaName<ProgramStep>(), "TrainerStepOut");
    EXPECT_EQ(json::schemaName<ThresholdUsed>(), "TrainerThresholdOut");
    EXPECT_EQ(json::schemaName<Zone>(), "TrainerZoneOut");
    EXPECT_EQ(json::schemaName<WBalModel>(), "WBalModelOut");
    EXPECT_EQ(json::addedKeys<ProgramStep>(), std::vector<std::string>{"ramp_to_w"});
    EXPECT_TRUE(json::addedKeys<TrainerProgram>().empty());
}

} // namespace
} // namespace taldo::core
