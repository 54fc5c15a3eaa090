#pragma once

#include "core/support/Record.h"

#include <map>
#include <string>
#include <tuple>

namespace taldo::core {

// The numeric tunables that govern a ride while it is played. A program
// carries them as a plain name-to-number map; fromDictionary() turns that map
// into rules, every missing key taking its default.
struct LiveRules {
    double erg_transition_s = 3;
    double spiral_cadence_rpm = 55;
    double spiral_cadence_s = 5;
    double spiral_power_drop = 0.2;
    double spiral_power_s = 10;
    double spiral_cut = 0.15;
    double spiral_recover_s = 10;
    double autopause_s = 5;
    double ramp_fail_power_drop = 0.3;
    double ramp_fail_cadence_rpm = 0;
    double ramp_fail_s = 15;
    double next_step_notice_s = 10;
    double countdown_s = 5;
    double power_avg_s = 3;
    double stale_s = 3;
    double intensity_step_pct = 5;
    double target_step_w = 10;
    double extend_s = 60;
    double sim_crr = 0.004;
    double sim_cw = 0.51;
    double grade_step_pct = 0.5;
    double resistance_step_pct = 5;

    static const LiveRules &defaults();

    // Each key of the table present in the map takes the map's value, the
    // others their defaults; unknown keys are ignored. A value that is not
    // finite takes its default too: the map comes from the server and a
    // NaN tunable would poison every target computed from it.
    static LiveRules fromDictionary(const std::map<std::string, double> &map);

    // The 22 rules by key.
    std::map<std::string, double> dictionary() const;

    // The same rules with every non-finite value replaced by its default.
    LiveRules finiteOrDefault() const;

    // All 22 keys are required in the JSON form (unlike the map form).
    template <class Self = LiveRules>
    static auto fields()
    {
        using R = Self;
        return std::tuple{json::field("erg_transition_s", &R::erg_transition_s),
                          json::field("spiral_cadence_rpm", &R::spiral_cadence_rpm),
                          json::field("spiral_cadence_s", &R::spiral_cadence_s),
                          json::field("spiral_power_drop", &R::spiral_power_drop),
                          json::field("spiral_power_s", &R::spiral_power_s),
                          json::field("spiral_cut", &R::spiral_cut),
                          json::field("spiral_recover_s", &R::spiral_recover_s),
                          json::field("autopause_s", &R::autopause_s),
                          json::field("ramp_fail_power_drop", &R::ramp_fail_power_drop),
                          json::field("ramp_fail_cadence_rpm", &R::ramp_fail_cadence_rpm),
                          json::field("ramp_fail_s", &R::ramp_fail_s),
                          json::field("next_step_notice_s", &R::next_step_notice_s),
                          json::field("countdown_s", &R::countdown_s),
                          json::field("power_avg_s", &R::power_avg_s),
                          json::field("stale_s", &R::stale_s),
                          json::field("intensity_step_pct", &R::intensity_step_pct),
                          json::field("target_step_w", &R::target_step_w),
                          json::field("extend_s", &R::extend_s),
                          json::field("sim_crr", &R::sim_crr),
                          json::field("sim_cw", &R::sim_cw),
                          json::field("grade_step_pct", &R::grade_step_pct),
                          json::field("resistance_step_pct", &R::resistance_step_pct)};
    }

    friend bool operator==(const LiveRules &, const LiveRules &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::LiveRules);
