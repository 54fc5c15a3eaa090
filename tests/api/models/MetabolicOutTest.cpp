/*
 * Checks the full metabolic answer: which members it needs, how nested records pass or fail inside
 * it, how two answers compare, and which profile and trials are picked from it. A shared constant
 * state holds the required keys, and the cases derive changed copies from it. The last test
 * decodes such states and hands them to rideProfile and athleteTrials.
 */
#include "api/models/MetabolicOut.h"

#include "MetabolicJson.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json state = metabolicState();

TEST(MetabolicOut, DecodesAndEncodesByItsKeys)
{
    // Adds the eight optional keys as null to the nine required ones; decoding must treat them as
    // absent, so encoding gives the plain state back.
    Json nulls = state;
    for (const char *key : {"caveat", "current", "curves", "primary", "provisional", "provisional_missing",
                            "recalculated", "weight"})
        nulls[key] = nullptr;
    const Json point = J(R"({"day":"2024-03-05","method":"fit","profile_id":"p1","value":58})");
    const Json series = J(R"({"decimals":2,"key":"vo2max","label":"VO2máx","points":[],"unit":"ml/kg/min"})");
    // power_w holds three values against five durations, and the case using it expects it back
    // unchanged: decoding does not compare list lengths.
    const Json curves =
        J(R"({"cho_fraction":[],"cho_g_h":[],"clearance":[],"duration_s":[60,300,600,1200,3600],
                              "energy_kcal_h":[],"fat_g_h":[],"lactate_power_w":[],"model_power_w":[],
                              "power_w":[400,320,280],"production":[]})");
    const Json archetype = J(R"({"affinity":{},"day":"2024-03-05","dominant":true,"leading":"diesel",
                                 "profile_id":"p1","title":"Diésel"})");
    const Json full =
        with(with(with(with(with(state, "/current", metabolicProfile()), "/provisional", metabolicProfile()),
                       "/recalculated", metabolicProfile()),
                  "/curves", curves),
             "/weight", J(R"({"day":"2024-03-05","kg":70})"));
    // A fault deep inside a list or nested record must refuse the whole answer, such as a null at
    // /curves/power_w/1 or a text where affinity wants a number. Types are not converted either: 0
    // does not pass for false. Unknown keys are skipped at both levels and lost on encoding.
    checkCases<MetabolicOut>({
        {"only the nine required keys", state, state},
        {"the eight optional members null", nulls, state},
        {"every optional member present", full, full},
        {"empty lists and affinity",
         with(with(state, "/archetypes", Json::array({archetype})), "/series", Json::array({series})),
         with(with(state, "/archetypes", Json::array({archetype})), "/series", Json::array({series}))},
        {"a whole point value",
         with(state, "/series", Json::array({with(series, "/points", Json::array({point}))})),
         with(state, "/series", Json::array({with(series, "/points", Json::array({point}))}))},
        {"a fractional decimals", with(state, "/series", Json::array({with(series, "/decimals", 2.5)})),
         std::nullopt},
        {"a point without value",
         with(state, "/series",
              Json::array({with(series, "/points", Json::array({without(point, "/value")}))})),
         std::nullopt},
        {"a null inside a curve", with(state, "/curves", with(curves, "/power_w/1", nullptr)), std::nullopt},
        {"a text inside affinity",
         with(state, "/archetypes", Json::array({with(archetype, "/affinity/diesel", "alta")})),
         std::nullopt},
        {"without series", without(state, "/series"), std::nullopt},
        {"without versions", without(state, "/versions"), std::nullopt},
        {"without archetypes", without(state, "/archetypes"), std::nullopt},
        {"without recalculated_changes", without(state, "/recalculated_changes"), std::nullopt},
        {"recalculated_differs as 0", with(state, "/recalculated_differs", 0), std::nullopt},
        {"without protocol", without(state, "/protocol"), std::nullopt},
        {"a visit without kind", without(state, "/protocol/visits/0/kind"), std::nullopt},
        {"a protocol without citations", without(state, "/protocol/citations"), std::nullopt},
        {"unknown keys are not kept", with(with(state, "/newer", 1), "/protocol/newer", 2), state},
    });
}

TEST(MetabolicOut, ChangesKeepTheirNewKey)
{
    const Json change =
        J(R"({"current":58,"delta":2,"key":"vo2max","label":"VO2máx","new":60,"unit":"ml/kg/min"})");
    const auto value = decoded<MetabolicChangeOut>(change);
    // The member is new_ because new is a C++ keyword; the JSON key stays "new", which the
    // encoding below confirms.
    EXPECT_EQ(value.new_, 60.0);
    EXPECT_EQ(core::json::encode(value), change);
}

TEST(MetabolicOut, StatesCompareDownToOnePointValue)
{
    const Json series = J(R"({"decimals":0,"key":"k","label":"L",
                              "points":[{"day":"d","method":"m","profile_id":"p","value":1}],"unit":"u"})");
    // The two states differ in one point's value, 1 against 2, so the comparison must descend
    // through series and points.
    EXPECT_NE(
        decoded<MetabolicOut>(with(state, "/series", Json::array({series}))),
        decoded<MetabolicOut>(with(state, "/series", Json::array({with(series, "/points/0/value", 2)}))));
    // Nine required and eight optional keys.
    EXPECT_EQ(core::json::keys<MetabolicOut>().size(), 17u);
}

TEST(MetabolicOut, ChoosesTheProfileOfARideAndTheTrials)
{
    Json current = metabolicProfile();
    // The shared profile has a fixed label and no trials, so each copy gets its own label, and
    // current and provisional get one trial each, to make the choice visible.
    current["label"] = "current";
    current["trials"] = J(R"([{"duration_s":180,"mean_power_w":380,"accepted":true}])");
    Json provisional = with(metabolicProfile(), "/label", "provisional");
    provisional["trials"] = J(R"([{"duration_s":720,"mean_power_w":300,"accepted":true}])");
    const Json recalculated = with(metabolicProfile(), "/label", "recalculated");
    struct Row
    {
        const char *name;
        Json state;
        std::optional<std::string> ridden;
        std::size_t trials;
    };
    // rideProfile prefers current, falls back to provisional and ignores a recalculated profile
    // standing alone. athleteTrials yields 1 for current with provisional, though each has a
    // trial, so the lists are not joined. A provisional profile alone yields 0, and so do the rows
    // with a recalculated profile, whose own list is empty.
    const Row rows[] = {
        {"all three",
         with(with(with(state, "/current", current), "/provisional", provisional), "/recalculated",
              recalculated),
         "current", 0},
        {"only provisional", with(state, "/provisional", provisional), "provisional", 0},
        {"only recalculated", with(state, "/recalculated", recalculated), std::nullopt, 0},
        {"current and provisional", with(with(state, "/current", current), "/provisional", provisional),
         "current", 1},
        {"none", state, std::nullopt, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto value = decoded<MetabolicOut>(row.state);
        const MetabolicProfileOut *ridden = rideProfile(value);
        // A null result means no profile was chosen, and is turned into std::nullopt so that the
        // label is not read through it.
        EXPECT_EQ(ridden ? std::optional(ridden->label) : std::nullopt, row.ridden);
        EXPECT_EQ(athleteTrials(value).size(), row.trials);
    }
}

} // namespace
} // namespace taldo::api
