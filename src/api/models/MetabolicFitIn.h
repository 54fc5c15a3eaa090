#pragma once

#include "api/models/MetabolicTrialIn.h"
#include "api/models/MetabolicTrialOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace taldo::api {

// The trials to fit a metabolic profile to.
struct MetabolicFitIn
{
    std::optional<double> mass_kg = std::nullopt;
    std::optional<std::string> method = std::nullopt;
    std::optional<std::string> sport = std::nullopt;
    std::optional<std::string> tested_on = std::nullopt;
    std::vector<MetabolicTrialIn> trials;

    static constexpr std::string_view schemaName = "MetabolicFitIn";

    template <class Self = MetabolicFitIn>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("mass_kg", &Self::mass_kg),
                          field("method", &Self::method), field("sport", &Self::sport),
                          field("tested_on", &Self::tested_on),
                          field("trials", &Self::trials)};
    }

    friend bool operator==(const MetabolicFitIn &, const MetabolicFitIn &) = default;
};

// The body of a fit: one trial per trial accepted by the platform (accepted
// true; false and absent both leave it out), in order, with its activity when
// it has one, and the sport of the metabolic state when one is held.
inline MetabolicFitIn fitRequest(const std::vector<MetabolicTrialOut> &trials,
                                 std::optional<std::string> sport)
{
    MetabolicFitIn body;
    body.sport = std::move(sport);
    for (const auto &trial : trials) {
        if (trial.accepted != true)
            continue;
        body.trials.push_back({.activity_id = trial.activity_id,
                               .duration_s = trial.duration_s,
                               .mean_power_w = trial.mean_power_w});
    }
    return body;
}

// The trial of a ride: the first whose activity is the ride's server
// activity; none when the ride has no server activity or no trial matches.
inline const MetabolicTrialOut *trialOfRide(const std::vector<MetabolicTrialOut> &trials,
                                            const std::optional<std::string> &serverActivityId)
{
    if (!serverActivityId)
        return nullptr;
    for (const auto &trial : trials)
        if (trial.activity_id == serverActivityId)
            return &trial;
    return nullptr;
}

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicFitIn);
