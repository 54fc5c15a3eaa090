/*
 * Checks one metabolic profile on its own: which keys it needs, which may be absent or null, and
 * how strict its nested records are. The tests derive their input from one shared constant profile
 * that holds only required keys, so an optional value under test is added by its path.
 */
#include "api/models/MetabolicProfileOut.h"

#include "MetabolicJson.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json profile = metabolicProfile();

TEST(MetabolicProfileOut, DecodesAndEncodesByItsKeys)
{
    const Json anchor =
        J(R"({"fitted_map_w":340,"fitted_threshold_w":270,"fitted_vlamax":0.45,"fitted_vo2max":58,
                              "ftp_from":"2024-03-01","ftp_origin":"test","ftp_w":265})");
    const Json axis =
        J(R"({"hi":1,"key":"vo2","label":"VO2","lo":0,"norm":0.6,"unit":"ml/kg/min","value":58})");
    // An optional anchor still has required members of its own: without ftp_source it passes,
    // without ftp_w the whole profile is refused. effectiveness_runs is whole, so 3 passes and 3.5
    // does not.
    checkCases<MetabolicProfileOut>({
        {"only the 32 required keys", profile, profile},
        {"optional keys null", with(with(profile, "/cp_w", nullptr), "/economy", nullptr), profile},
        {"an anchor without ftp_source", with(profile, "/anchored_to_ftp", anchor),
         with(profile, "/anchored_to_ftp", anchor)},
        {"an anchor without ftp_w", with(profile, "/anchored_to_ftp", without(anchor, "/ftp_w")),
         std::nullopt},
        {"without warnings", without(profile, "/warnings"), std::nullopt},
        {"a fractional effectiveness_runs", with(profile, "/effectiveness_runs", 3.5), std::nullopt},
        {"a whole effectiveness_runs", with(profile, "/effectiveness_runs", 3),
         with(profile, "/effectiveness_runs", 3)},
        {"a radar axis without norm", with(profile, "/radar", Json::array({without(axis, "/norm")})),
         std::nullopt},
        {"an affinity without value",
         with(profile, "/archetype/affinities", J(R"([{"key":"diesel","label":"D","title":"Diésel"}])")),
         std::nullopt},
        {"a trial without mean power", with(profile, "/trials", J(R"([{"duration_s":180}])")), std::nullopt},
        {"an unknown key", with(with(profile, "/newer", 1), "/archetype/newer", 2), profile},
    });
}

TEST(MetabolicProfileOut, OnlyTheRequiredKeysAreWritten)
{
    const auto value = decoded<MetabolicProfileOut>(profile);
    // The encoded size counts the keys written, the next line those declared: 47 less 32 leaves 15
    // optional ones, none written while unset.
    EXPECT_EQ(core::json::encode(value).size(), 32u);
    EXPECT_EQ(core::json::keys<MetabolicProfileOut>().size(), 47u);
    EXPECT_EQ(value.vo2max, 58.0);
    // Absent figures stay empty and do not become 0.
    EXPECT_EQ(value.anchored_to_ftp, std::nullopt);
    EXPECT_EQ(value.wprime_j, std::nullopt);
}

TEST(MetabolicProfileOut, RadarAxesCompareInOrder)
{
    const Json a = J(R"({"hi":1,"key":"a","label":"A","lo":0,"norm":0.5,"unit":"u","value":1})");
    const Json b = with(a, "/key", "b");
    // The same two axes in swapped order make unequal profiles, so the order in the answer is part
    // of the value.
    EXPECT_NE(decoded<MetabolicProfileOut>(with(profile, "/radar", Json::array({a, b}))),
              decoded<MetabolicProfileOut>(with(profile, "/radar", Json::array({b, a}))));
}

} // namespace
} // namespace taldo::api
