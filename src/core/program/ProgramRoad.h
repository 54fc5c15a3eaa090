#pragma once

#include "core/player/RoadParams.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::core {

// One road number with its provenance.
struct ProgramRoadValue {
    double value = 0;
    std::string unit;
    std::optional<std::string> date;
    std::string source;

    static constexpr std::string_view schemaName = "TrainerRoadValueOut";
    template <class Self = ProgramRoadValue>
    static auto fields()
    {
        using V = Self;
        return std::tuple{json::field("value", &V::value), json::field("unit", &V::unit),
                          json::field("date", &V::date), json::field("source", &V::source)};
    }
    friend bool operator==(const ProgramRoadValue &, const ProgramRoadValue &) = default;
};

// The virtual road of one program, as the server sends it.
struct ProgramRoad {
    double mass_kg = 0;
    ProgramRoadValue rider_kg;
    ProgramRoadValue bike_kg;
    ProgramRoadValue cda_m2;
    ProgramRoadValue crr;
    ProgramRoadValue eta;
    ProgramRoadValue rho_kg_m3;
    std::string method;

    // The model's numbers; absent unless the mass is finite and above 0.
    std::optional<RoadParams> params() const;

    // A road is usable when it is present with a finite mass above 0.
    static bool isUsable(const std::optional<ProgramRoad> &road);

    static constexpr std::string_view schemaName = "TrainerRoadOut";
    template <class Self = ProgramRoad>
    static auto fields()
    {
        using R = Self;
        return std::tuple{json::field("mass_kg", &R::mass_kg), json::field("rider_kg", &R::rider_kg),
                          json::field("bike_kg", &R::bike_kg),  json::field("cda_m2", &R::cda_m2),
                          json::field("crr", &R::crr),          json::field("eta", &R::eta),
                          json::field("rho_kg_m3", &R::rho_kg_m3), json::field("method", &R::method)};
    }
    friend bool operator==(const ProgramRoad &, const ProgramRoad &) = default;
};

// The server's latest road answer as the local cache keeps it.
struct CachedRoad {
    std::optional<ProgramRoad> road;
    std::optional<std::string> road_missing;

    template <class Self = CachedRoad>
    static auto fields()
    {
        return std::tuple{json::field("road", &Self::road), json::field("road_missing", &Self::road_missing)};
    }
    friend bool operator==(const CachedRoad &, const CachedRoad &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::ProgramRoadValue);
TALDO_COMPILED_RECORD(taldo::core::ProgramRoad);
TALDO_COMPILED_RECORD(taldo::core::CachedRoad);
