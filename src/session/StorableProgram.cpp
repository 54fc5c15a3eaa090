/*
 * Cleans its own copy of a program and returns it, so the caller's object changes only if it was
 * moved in. How much goes with a bad number depends on where it sits: an optional number is
 * cleared alone, while a list entry or a struct that needs the number goes whole.
 */
#include "session/StorableProgram.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace taldo::session {

namespace {

bool finite(double v) { return std::isfinite(v); }

void keepFinite(std::optional<double> &v)
{
    if (v && !finite(*v))
        v.reset();
}

bool isFinite(const core::ProgramRoad &road)
{
    // The mass is a plain number, so it is tested apart from these six; one bad value among the
    // seven rejects the road.
    const std::array values{road.rider_kg, road.bike_kg, road.cda_m2, road.crr, road.eta, road.rho_kg_m3};
    return finite(road.mass_kg) &&
           std::ranges::all_of(values, [](const core::ProgramRoadValue &v) { return finite(v.value); });
}

} // namespace

core::TrainerProgram storableProgram(core::TrainerProgram program)
{
    // The negated test catches NaN and infinity as well as 0 and negative values.
    if (program.ftp_used_w && !(finite(*program.ftp_used_w) && *program.ftp_used_w > 0))
        program.ftp_used_w.reset();
    keepFinite(program.total_s);
    for (auto &step : program.steps) {
        for (auto *value : {&step.duration_s, &step.distance_m, &step.target_lo_w, &step.target_hi_w,
                            &step.hr_lo_bpm, &step.hr_hi_bpm, &step.cadence_lo, &step.cadence_hi})
            keepFinite(*value);
        if (step.target_pct && !std::ranges::all_of(*step.target_pct, finite))
            step.target_pct.reset();
    }
    std::erase_if(program.thresholds, [](const core::ThresholdUsed &t) { return !finite(t.value); });
    for (auto *zones : {&program.power_zones, &program.hr_zones}) {
        // Erasing comes first, so only zones with a usable lower bound have their upper one
        // cleaned: 250 to infinity stays as a zone from 250 with no upper bound.
        std::erase_if(*zones, [](const core::Zone &zone) { return !finite(zone.lo); });
        for (auto &zone : *zones)
            keepFinite(zone.hi);
    }
    std::erase_if(program.rules, [](const auto &rule) { return !finite(rule.second); });
    if (program.wbal_model && !finite(program.wbal_model->recovery_scale))
        program.wbal_model.reset();
    if (program.road && !isFinite(*program.road))
        program.road.reset();
    return program;
}

} // namespace taldo::session
