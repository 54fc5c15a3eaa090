/*
 * Checks the records behind a metabolic fit, namely the request body and the trial, protocol and
 * candidate answers, along with the two functions that connect them. The record tests start from a
 * minimal answer, change a member by its path and compare what decoding and encoding give back,
 * with std::nullopt standing for input that must be refused. The last two tests decode a list of
 * trials and pass it to fitRequest, which builds the request, and to trialOfRide, which looks up
 * one trial.
 */
#include "api/models/MetabolicFitIn.h"

#include "MetabolicJson.h"
#include "api/models/MetabolicCandidatesOut.h"
#include "api/models/MetabolicProtocolOut.h"
#include "api/models/MetabolicTrialOut.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

TEST(MetabolicFitIn, WritesOnlyWhatIsSet)
{
    // An unset sport is left out, while trials is written even when empty.
    MetabolicFitIn body{.trials = {}};
    EXPECT_EQ(core::json::encodeText(body), R"({"trials":[]})");
    body.trials.push_back({.duration_s = 180, .mean_power_w = 380});
    body.sport = "cycling";
    EXPECT_EQ(core::json::encodeText(body),
              R"({"sport":"cycling","trials":[{"duration_s":180,"mean_power_w":380}]})");
    body.trials[0].activity_id = "a1";
    EXPECT_EQ(core::json::encodeText(body.trials[0]),
              R"({"activity_id":"a1","duration_s":180,"mean_power_w":380})");
}

TEST(MetabolicTrialOut, DecodesAndEncodesByItsKeys)
{
    const Json trial = metabolicTrial();
    // A null accepted reads as absent and is dropped on encoding, but false is a value and must
    // survive. duration_s and max_gap_s are whole, so 300.5 is refused and not rounded.
    checkCases<MetabolicTrialOut>({
        {"only the required keys", trial, trial},
        {"accepted null", with(trial, "/accepted", nullptr), trial},
        {"accepted false stays", with(trial, "/accepted", false), with(trial, "/accepted", false)},
        {"a fractional duration", with(trial, "/duration_s", 300.5), std::nullopt},
        {"a fractional gap", with(trial, "/max_gap_s", 1.5), std::nullopt},
        {"without mean power", without(trial, "/mean_power_w"), std::nullopt},
    });
    EXPECT_EQ(decoded<MetabolicTrialOut>(with(trial, "/mean_power_w", 250)).mean_power_w, 250.0);
}

TEST(MetabolicProtocolOut, DecodesAndEncodesByItsKeys)
{
    const Json protocol = metabolicProtocol();
    // Day offsets and durations must be whole, but total_s takes a fraction, so 3600.5 goes
    // through unchanged.
    checkCases<MetabolicProtocolOut>({
        {"empty citations", protocol, protocol},
        {"a fractional day offset", with(protocol, "/visits/0/day_offset", 0.5), std::nullopt},
        {"a fractional duration", with(protocol, "/durations_s/0", 180.5), std::nullopt},
        {"a fractional total", with(protocol, "/visits/0/total_s", 3600.5),
         with(protocol, "/visits/0/total_s", 3600.5)},
    });
    EXPECT_EQ(decoded<MetabolicProtocolOut>(protocol).visits.at(0).day_offset, 0);
}

TEST(MetabolicCandidatesOut, DecodesAndEncodesByItsKeys)
{
    const Json item = J(R"({"duration_s":180,"rides":[]})");
    const Json ride = J(R"({"activity_id":"a1","date":"2024-03-01","watts":380})");
    const Json answer = J(R"({"days":90,"items":[],"since":"2023-12-06"})");
    // Wraps one item in the answer, so a fault inside an item or a ride has to make the whole
    // answer fail.
    const auto items = [&](const Json &i) { return with(answer, "/items", Json::array({i})); };
    checkCases<MetabolicCandidatesOut>({
        {"no items", answer, answer},
        {"best null", items(with(item, "/best", nullptr)), items(item)},
        {"best present", items(with(item, "/best", ride)), items(with(item, "/best", ride))},
        {"without rides", items(without(item, "/rides")), std::nullopt},
        {"a ride without watts", items(with(item, "/rides", Json::array({without(ride, "/watts")}))),
         std::nullopt},
        {"without since", without(answer, "/since"), std::nullopt},
    });
}

std::vector<MetabolicTrialOut> trials(const char *text)
{
    return core::json::decode<std::vector<MetabolicTrialOut>>(J(text));
}

TEST(MetabolicFitIn, TheFitTakesTheAcceptedTrialsInOrder)
{
    // The four trials are accepted, refused, undecided and accepted. The first and last are
    // expected, so an absent accepted counts as not accepted, and the accepted key itself does not
    // reach the request.
    const auto all = trials(R"([{"duration_s":180,"mean_power_w":380,"accepted":true,"activity_id":"a1"},
                                {"duration_s":300,"mean_power_w":350,"accepted":false},
                                {"duration_s":720,"mean_power_w":300},
                                {"duration_s":1200,"mean_power_w":280,"accepted":true}])");
    EXPECT_EQ(core::json::encodeText(fitRequest(all, "cycling")),
              R"({"sport":"cycling","trials":[{"activity_id":"a1","duration_s":180,"mean_power_w":380},)"
              R"({"duration_s":1200,"mean_power_w":280}]})");
    EXPECT_EQ(core::json::encodeText(fitRequest({}, std::nullopt)), R"({"trials":[]})");
}

TEST(MetabolicFitIn, ARideFindsTheFirstTrialOfItsActivity)
{
    const auto all = trials(R"([{"duration_s":180,"mean_power_w":380},
                                {"duration_s":300,"mean_power_w":350,"activity_id":"a1"},
                                {"duration_s":720,"mean_power_w":300,"activity_id":"a1"}])");
    // Addresses are compared, so the result must point into the vector passed in and not at a
    // copy. Elements 1 and 2 share a1 and the earlier one wins.
    EXPECT_EQ(trialOfRide(all, "a1"), &all[1]);
    EXPECT_EQ(trialOfRide(all, "a2"), nullptr);
    // The first trial has no activity_id either; a missing ride id must not match it.
    EXPECT_EQ(trialOfRide(all, std::nullopt), nullptr);
}

} // namespace
} // namespace taldo::api
