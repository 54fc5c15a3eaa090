/*
 * Reduces a ride's samples to averages, work, distance, step compliance and zone times. One pass
 * over the samples gives the whole-ride figures; the laps then pool samples by program step, and
 * each pool is compared with the target that targetOf() finds for it. Zone times come last, from
 * the power values alone. Missing readings are left out rather than counted as zero.
 */
#include "session/RideSummaryBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace taldo::session::RideSummaryBuilder {

namespace {

// An average over the values present: a second without a reading changes neither `sum` nor `n`,
// and with no readings at all the result is empty.
struct Mean {
    double sum = 0;
    std::int64_t n = 0;

    void add(std::optional<std::int64_t> v)
    {
        if (v) {
            sum += static_cast<double>(*v);
            ++n;
        }
    }
    std::optional<double> value() const
    {
        if (n == 0)
            return std::nullopt;
        return sum / static_cast<double>(n);
    }
};

// The whole watts halfway between two targets, halves rounded up.
std::optional<std::int64_t> midpoint(double a, double b)
{
    // For 200 and 251 the mean 225.5 becomes 226 before the floor, so the result is 226.
    const double mid = std::floor((a + b) * 0.5 + 0.5);
    // NaN and infinity have no integer value, and casting them would be undefined.
    if (!std::isfinite(mid))
        return std::nullopt;
    // The bounds lie just inside the 64-bit range, which keeps the cast defined for huge targets.
    return static_cast<std::int64_t>(std::clamp(mid, -9.0e18, 9.0e18));
}

// The step's target over the seconds ridden in it.
std::optional<std::int64_t> targetOf(const core::TrainerProgram &program, std::int64_t stepIndex,
                                     std::int64_t secondsRidden)
{
    for (const auto &step : program.steps) {
        if (step.index != stepIndex)
            continue;
        // A ramp's set point moves evenly from its start to its end: its
        // mean over the seconds ridden is the midpoint of where it started
        // and where it had got to, the whole ramp's midpoint when ridden to
        // its end. A ramp cut short is judged on the part ridden.
        if (step.erg_w && step.ramp_to_w) {
            const double from = static_cast<double>(*step.erg_w);
            double to = static_cast<double>(*step.ramp_to_w);
            // A ramp from 100 to 200 W over 600 s, left after 300 s, has reached 150 W, so its
            // target is 125 W.
            if (step.duration_s && *step.duration_s > 0 && secondsRidden >= 0 &&
                static_cast<double>(secondsRidden) < *step.duration_s)
                to = from + (to - from) * (static_cast<double>(secondsRidden) / *step.duration_s);
            return midpoint(from, to);
        }
        if (step.erg_w)
            return step.erg_w;
        if (step.target_lo_w && step.target_hi_w)
            return midpoint(*step.target_lo_w, *step.target_hi_w);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

store::RideSummary build(const core::TrainerProgram &program, const std::vector<core::FitSample> &samples,
                         const std::vector<core::FitLap> &laps, const std::vector<core::Zone> &zones)
{
    store::RideSummary out;
    out.elapsed_s = static_cast<std::int64_t>(samples.size());

    Mean power, hr, cadence;
    std::optional<double> minDistance, maxDistance;
    for (const auto &s : samples) {
        power.add(s.power_w);
        hr.add(s.hr_bpm);
        cadence.add(s.cadence_rpm);
        if (s.distance_m) {
            minDistance = minDistance ? std::min(*minDistance, *s.distance_m) : *s.distance_m;
            maxDistance = maxDistance ? std::max(*maxDistance, *s.distance_m) : *s.distance_m;
        }
    }
    out.avgPowerW = power.value();
    out.avgHr = hr.value();
    out.avgCadence = cadence.value();
    // One sample stands for one second, so the watts add up to joules.
    if (power.n > 0)
        out.kj = power.sum / 1000.0;
    if (minDistance)
        out.distanceM = *maxDistance - *minDistance;

    std::map<std::int64_t, Mean> pools;
    std::map<std::int64_t, std::int64_t> secondsRidden; // one sample a second
    // Laps with the same step index share one pool, so a step ridden in several laps gets a single
    // average.
    for (const auto &lap : laps) {
        if (!lap.step_index)
            continue;
        auto &pool = pools[*lap.step_index];
        auto &seconds = secondsRidden[*lap.step_index];
        // The end is exclusive: a sample on the boundary of two adjoining laps counts in the later
        // one only.
        for (const auto &s : samples)
            if (s.t >= lap.start && s.t < lap.end) {
                pool.add(s.power_w);
                // Counted even without a power reading, so a dropout does not make a ramp look
                // shorter.
                ++seconds;
            }
    }
    for (const auto &[index, pool] : pools) {
        store::StepAverage avg;
        avg.stepIndex = index;
        avg.avgPowerW = pool.value();
        avg.targetW = targetOf(program, index, secondsRidden[index]);
        // A target below 1 W gives no percentage, which also rules out dividing by zero; 190 W
        // against 200 W gives 95.
        if (avg.avgPowerW && avg.targetW && *avg.targetW >= 1)
            avg.compliancePct = *avg.avgPowerW / static_cast<double>(*avg.targetW) * 100.0;
        out.stepAverages.push_back(avg);
    }

    for (const auto &zone : zones) {
        std::int64_t seconds = 0;
        for (const auto &s : samples) {
            if (!s.power_w)
                continue;
            const auto p = static_cast<double>(*s.power_w);
            // The lower bound belongs to the zone and the upper does not; a zone without an upper
            // bound is open-ended.
            if (p >= zone.lo && (!zone.hi || p < *zone.hi))
                ++seconds;
        }
        out.timeInZones_s.push_back(seconds);
    }
    return out;
}

} // namespace taldo::session::RideSummaryBuilder
