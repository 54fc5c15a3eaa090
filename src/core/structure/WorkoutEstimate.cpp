/*
 * Estimates how long a workout lasts and its load relative to the FTP. step() reduces one step to
 * a StepLoad, Totals adds these up in riding order with repeats counted, and estimate() turns the
 * sums into a duration, tss and intensity. One ridden step without a usable power fraction is
 * enough to withhold tss and intensity, while the duration just needs every ridden step to be
 * timed. The structure is not validated here, so repeat counts outside the valid range have to be
 * coped with.
 */
#include "core/structure/WorkoutEstimate.h"

#include "core/structure/StructureValidator.h"
#include "core/support/RecordCoding.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace taldo::core::WorkoutEstimate {

namespace {

// The sums over the steps in riding order, as if the structure were flattened.
struct Totals {
    std::vector<std::string> missing;
    // An absent method is an entry of its own, so a power step next to a step without a target
    // makes two.
    std::set<std::optional<std::string>> methods;
    bool allTimed = true;
    double time = 0;
    double weighted = 0;

    // Records what does not grow with repetition: reasons, methods and whether a duration is
    // lacking.
    void note(const StepLoad &load)
    {
        if (load.missing && std::find(missing.begin(), missing.end(), *load.missing) == missing.end())
            missing.push_back(*load.missing);
        methods.insert(load.method);
        if (!load.duration_s)
            allTimed = false;
    }

    void add(const StepLoad &load)
    {
        note(load);
        if (load.duration_s) {
            time += *load.duration_s;
            // The fourth power makes hard parts weigh more: 600 s at a fraction of 1.0 adds 600,
            // at 0.5 just 37.5. An absent fraction adds 0, which does no harm because its reason
            // code already rules out tss.
            weighted += *load.duration_s * std::pow(load.fraction.value_or(0), 4);
        }
    }
};

} // namespace

StepLoad step(const LocalStep &s, std::optional<double> ftp_w)
{
    StepLoad load;
    load.duration_s = s.duration_s;
    if (!s.target) {
        load.missing = "no_target";
    } else {
        switch (s.target->type) {
        case TargetType::power: {
            load.method = "power";
            // A ramp counts as its midpoint, not that of the target: 50 to 80 percent gives 65, a
            // fraction of 0.65.
            const double mid = s.ramp ? (s.ramp->from + s.ramp->to) / 2 : (s.target->lo + s.target->hi) / 2;
            // A percentage is already relative to the FTP, so it works for an athlete without one;
            // watts do not.
            if (s.target->unit == "pct_ftp")
                load.fraction = mid / 100;
            else if (ftp_w && *ftp_w != 0)
                load.fraction = mid / *ftp_w;
            else
                load.missing = "threshold";
            break;
        }
        case TargetType::hr:
            load.missing = "hr_target";
            break;
        case TargetType::rpe:
            load.missing = "rpe_target";
            break;
        case TargetType::pace:
        case TargetType::css:
            load.missing = "sport";
            break;
        }
    }
    // An open step replaces any earlier reason with "open_length". A distance step reports its
    // lack of speed only when its power is known, so "threshold" or "no_target" is kept.
    if (!s.duration_s) {
        if (!s.distance_m)
            load.missing = "open_length";
        else if (load.fraction)
            load.missing = "distance_without_speed";
    }
    return load;
}

Estimate estimate(const LocalStructure &structure, std::optional<double> ftp_w)
{
    Totals totals;
    for (const auto &item : structure.items) {
        if (const auto *r = item.asRepeat()) {
            std::vector<StepLoad> loads;
            loads.reserve(r->steps.size());
            for (const auto &s : r->steps)
                loads.push_back(step(s, ftp_w));
            // The loads are worked out once and added again for each pass, in the same order as a
            // flattened list.
            if (r->times <= StructureValidator::repeatTimes.hi) {
                for (std::int64_t t = 0; t < r->times; ++t)
                    for (const auto &load : loads)
                        totals.add(load);
            } else {
                // Beyond any valid count, one pass is multiplied rather than
                // walked, so an absurd count cannot hold the caller.
                Totals pass;
                for (const auto &load : loads)
                    pass.add(load);
                // One round of note() is enough, since further passes would bring the same reasons
                // and methods.
                for (const auto &load : loads)
                    totals.note(load);
                const auto times = static_cast<double>(r->times);
                totals.time += pass.time * times;
                totals.weighted += pass.weighted * times;
            }
        } else {
            totals.add(step(*item.asStep(), ftp_w));
        }
    }

    Estimate out;
    out.missing = totals.missing;
    // An empty structure counts as fully timed, so its duration is 0 rather than absent.
    if (totals.allTimed)
        out.duration_s = totals.time;
    if (totals.methods.size() >= 2 && std::find(out.missing.begin(), out.missing.end(), "mixed") == out.missing.end())
        out.missing.emplace_back("mixed");
    // The test for time above 0 guards the division below.
    if (out.missing.empty() && totals.allTimed && totals.time > 0) {
        const double T = totals.time;
        // The fourth root of the time-weighted mean. With 1800 s at 1.0 and 1800 s at 0.5 the sum
        // is 1912.5, the mean 0.53125 and the factor about 0.854; over one hour that makes a tss
        // of about 72.9.
        const double intensityFactor = std::pow(totals.weighted / T, 0.25);
        const double hours = T / 3600;
        out.tss = hours * intensityFactor * intensityFactor * 100;
        if (hours > 0)
            out.intensity = std::sqrt(*out.tss / (hours * 100));
    }
    return out;
}

} // namespace taldo::core::WorkoutEstimate
