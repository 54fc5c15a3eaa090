/*
 * Gathers thresholds and zones from the cached profile and compiles a library workout with them.
 * `thresholds` supplies the reference values that both the compiler and `zones` use, so it comes
 * first. `program` then fills in only the zone lists the compiler left empty.
 */
#include "sync/LibraryLaunch.h"

#include "core/structure/TimelineCompiler.h"
#include "core/support/Rounding.h"

namespace taldo::sync::LibraryLaunch {
namespace {

std::optional<double> inForce(const std::optional<api::ThresholdsOut> &cached, std::string_view metric)
{
    if (!cached)
        return std::nullopt;
    // The first pass accepts bike items only, the second any discipline. A bike item with no value
    // in force is skipped, so another discipline's value can still be used.
    for (const bool bikeOnly : {true, false})
        for (const auto &item : cached->items)
            if (item.metric == metric && (!bikeOnly || item.discipline == "bike") && item.in_force)
                return item.in_force->value;
    return std::nullopt;
}

const api::ProfileZoneTableOut *table(std::string_view kind, const api::ProfileZonesOut &cached)
{
    for (const bool bikeOnly : {true, false})
        for (const auto &t : cached.zones)
            if (t.kind == kind && (!bikeOnly || t.discipline == "bike"))
                return &t;
    // Null when no table has this kind. The pointer returned above points into `cached`, which
    // must outlive its use.
    return nullptr;
}

double percentOf(double pct, double reference)
{
    return core::roundHalfAwayFromZero(pct * reference / 100.0);
}

} // namespace

core::Thresholds thresholds(std::optional<double> ftp, const std::optional<api::ThresholdsOut> &cached)
{
    core::Thresholds out;
    out.ftp_w = ftp ? ftp : inForce(cached, "ftp");
    out.cp_w = inForce(cached, "cp");
    out.wprime_j = inForce(cached, "wprime");
    out.lthr = inForce(cached, "lthr");
    out.hr_max = inForce(cached, "hr_max");
    return out;
}

std::vector<core::Zone> zones(std::string_view kind, const std::optional<api::ProfileZonesOut> &cached,
                              const core::Thresholds &thresholds)
{
    if (!cached)
        return {};
    const api::ProfileZoneTableOut *chosen = table(kind, *cached);
    if (!chosen)
        return {};
    // Any kind other than "power" is treated as heart rate, and the table's own metric decides
    // between maximum and threshold heart rate.
    const std::optional<double> reference =
        kind == "power" ? thresholds.ftp_w : (chosen->metric == "hr_max" ? thresholds.hr_max : thresholds.lthr);
    // A zero or negative reference would collapse or invert the zones, so the table's own bounds
    // are used then.
    const bool usable = reference && *reference > 0;
    std::vector<core::Zone> out;
    for (const auto &zone : chosen->zones) {
        // Each bound falls back separately. With a reference of 250, 56 to 75 percent gives 140 to
        // 188, as 187.5 rounds away from zero. A missing upper bound stays absent.
        std::optional<double> lo = usable && zone.lo_pct ? std::optional(percentOf(*zone.lo_pct, *reference)) : zone.lo;
        if (!lo)
            continue;
        const std::optional<double> hi =
            usable && zone.hi_pct ? std::optional(percentOf(*zone.hi_pct, *reference)) : zone.hi;
        out.push_back({zone.name, *lo, hi});
    }
    return out;
}

core::TrainerProgram program(const core::LibraryWorkout &workout, const core::Thresholds &thresholds,
                             const core::LiveRules &rules, const std::optional<api::ProfileZonesOut> &zones,
                             const std::string &on)
{
    core::TrainerProgram compiled =
        core::TimelineCompiler::compile(workout.structure, thresholds, rules, workout.name, "library", on);
    // The qualified name is needed because the parameter `zones` hides the function.
    if (compiled.power_zones.empty())
        compiled.power_zones = LibraryLaunch::zones("power", zones, thresholds);
    if (compiled.hr_zones.empty())
        compiled.hr_zones = LibraryLaunch::zones("hr", zones, thresholds);
    return compiled;
}

} // namespace taldo::sync::LibraryLaunch
