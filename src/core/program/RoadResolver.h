#pragma once

#include "core/program/ProgramRoad.h"
#include "core/program/TrainerProgram.h"

#include <optional>
#include <string>
#include <string_view>

namespace taldo::core {

// Decides which virtual road a ride uses: the server's latest cached answer,
// the program's own road, a reason for having none, or a reference road
// built from the athlete's latest weight.
struct RoadResolver {
    // Local cache key of the server's latest CachedRoad.
    static constexpr std::string_view cacheKey = "trainer.road";

    // The athlete's latest body weight.
    struct Weight {
        double kg = 0;
        std::optional<std::string> day;
        friend bool operator==(const Weight &, const Weight &) = default;
    };

    // The reference road for the given weight (65 kg when there is none).
    static ProgramRoad defaults(const std::optional<Weight> &weight);

    // The program with `road` and `road_missing` decided; nothing else changes.
    static TrainerProgram resolve(TrainerProgram program, const std::optional<CachedRoad> &cached,
                                  const std::optional<Weight> &weight);
};

} // namespace taldo::core
