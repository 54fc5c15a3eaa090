/*
 * Settles which road a program is ridden on. resolve() takes the first source that applies: the
 * cached answer, then what the program itself carries, and last the reference road from
 * defaults(). A road and a reason for having none replace each other, except where the program's
 * own road is kept untouched.
 */
#include "core/program/RoadResolver.h"

#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"

#include <cmath>

namespace taldo::core {

namespace {

constexpr double kBikeKg = 9;
constexpr double kFallbackRiderKg = 65;

ProgramRoadValue reference(double value, std::string unit, std::string source)
{
    return {value, std::move(unit), std::nullopt, std::move(source)};
}

} // namespace

ProgramRoad RoadResolver::defaults(const std::optional<Weight> &weight)
{
    // A zero, negative or non-finite weight is treated as no weight.
    const bool usable = weight && std::isfinite(weight->kg) && weight->kg > 0;
    ProgramRoadValue rider = usable ? ProgramRoadValue{weight->kg, "kg", weight->day, "registro de peso"}
                                    : reference(kFallbackRiderKg, "kg", "estimado (65 kg): anota tu peso en Perfil");
    // Rounds the total to 0.1 kg: a rider of 70.26 kg gives 79.26, stored as 79.3.
    const double mass = roundHalfAwayFromZero((rider.value + kBikeKg) * 10) / 10;
    return ProgramRoad{
        mass,
        std::move(rider),
        reference(kBikeKg, "kg", "referencia: bici de ruta"),
        reference(0.358, "m\u00B2", "referencia: bici de ruta, manos en manetas (erguido)"),
        reference(0.00527, "", "Grappe et al. 1999 a 80 psi, asfalto liso"),
        reference(0.976, "", "cadena limpia y lubricada"),
        reference(1.2041, "kg/m\u00B3", "aire seco a 20 \u00B0C, nivel del mar (ISA)"),
        "Estimación en ruta plana sin viento (Martin et al. 1998): la potencia de cada segundo mueve una "
        "bici virtual con inercia. La velocidad del revavez solo cuenta en los segundos sin potencia.",
    };
}

TrainerProgram RoadResolver::resolve(TrainerProgram program, const std::optional<CachedRoad> &cached,
                                     const std::optional<Weight> &weight)
{
    if (cached && ProgramRoad::isUsable(cached->road)) {
        program.road = cached->road;
        program.road_missing.reset();
    } else if (cached && cached->road_missing) {
        // A cached reason overrides even a usable road in the program.
        program.road.reset();
        program.road_missing = cached->road_missing;
    } else if (ProgramRoad::isUsable(program.road)) {
        // The program's own road stands, its reason included.
    } else if (program.road_missing) {
        // Removes a road that failed the usability test, so that only the reason remains.
        program.road.reset();
    } else {
        // Also reached when the cache holds an unusable road without a reason.
        program.road = defaults(weight);
        program.road_missing.reset();
    }
    return program;
}

} // namespace taldo::core
