#pragma once

#include "api/models/MetabolicArchetypePointOut.h"
#include "api/models/MetabolicChangeOut.h"
#include "api/models/MetabolicCurvesOut.h"
#include "api/models/MetabolicProfileOut.h"
#include "api/models/MetabolicProtocolOut.h"
#include "api/models/MetabolicSeriesOut.h"
#include "api/models/MetabolicVersionOut.h"
#include "api/models/MetabolicWeightOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The athlete's metabolic state: up to three fitted profiles, the test protocol and what the platform carries
// with them.
struct MetabolicOut
{
    std::vector<MetabolicArchetypePointOut> archetypes;
    std::string at;
    std::optional<std::string> caveat = std::nullopt;
    std::optional<MetabolicProfileOut> current = std::nullopt;
    std::optional<MetabolicCurvesOut> curves = std::nullopt;
    std::string note;
    std::optional<std::string> primary = std::nullopt;
    MetabolicProtocolOut protocol;
    std::optional<MetabolicProfileOut> provisional = std::nullopt;
    std::optional<std::string> provisional_missing = std::nullopt;
    std::optional<MetabolicProfileOut> recalculated = std::nullopt;
    std::vector<MetabolicChangeOut> recalculated_changes;
    bool recalculated_differs = false;
    std::vector<MetabolicSeriesOut> series;
    std::string sport;
    std::vector<MetabolicVersionOut> versions;
    std::optional<MetabolicWeightOut> weight = std::nullopt;

    static constexpr std::string_view schemaName = "MetabolicOut";

    template <class Self = MetabolicOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("archetypes", &Self::archetypes),
                          field("at", &Self::at),
                          field("caveat", &Self::caveat),
                          field("current", &Self::current),
                          field("curves", &Self::curves),
                          field("note", &Self::note),
                          field("primary", &Self::primary),
                          field("protocol", &Self::protocol),
                          field("provisional", &Self::provisional),
                          field("provisional_missing", &Self::provisional_missing),
                          field("recalculated", &Self::recalculated),
                          field("recalculated_changes", &Self::recalculated_changes),
                          field("recalculated_differs", &Self::recalculated_differs),
                          field("series", &Self::series),
                          field("sport", &Self::sport),
                          field("versions", &Self::versions),
                          field("weight", &Self::weight)};
    }

    friend bool operator==(const MetabolicOut &, const MetabolicOut &) = default;
};

// The profile that a ride and the home screen take: the current one, else the
// provisional one. The recalculated profile is never ridden.
inline const MetabolicProfileOut *rideProfile(const MetabolicOut &state)
{
    if (state.current)
        return &*state.current;
    if (state.provisional)
        return &*state.provisional;
    return nullptr;
}

// The athlete's trials: those of the recalculated profile, else those of the
// current one. The provisional profile's trials are never used.
inline std::vector<MetabolicTrialOut> athleteTrials(const MetabolicOut &state)
{
    if (state.recalculated)
        return state.recalculated->trials;
    if (state.current)
        return state.current->trials;
    return {};
}

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicOut);
