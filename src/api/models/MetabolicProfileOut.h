/*
 * Holds the full result of a metabolic fit: the fitted quantities, the quality of the fit, and the
 * trials, ranges and radar axes that go with it. The record only carries values and derives none
 * of them, so related members have to be set together. MetabolicOut keeps up to three of these as
 * separate optionals; rideProfile picks one for riding, and athleteTrials copies the trials out of
 * one. Optional members mark what a profile may lack, while the plain numbers start at 0 and
 * cannot show that they were left unset.
 */
#pragma once

#include "api/models/MetabolicAnchorOut.h"
#include "api/models/MetabolicArchetypeOut.h"
#include "api/models/MetabolicEconomyRefOut.h"
#include "api/models/MetabolicRadarAxisOut.h"
#include "api/models/MetabolicRangeOut.h"
#include "api/models/MetabolicTrialOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One fitted metabolic profile.
struct MetabolicProfileOut {
    // Present only for a fit that was tied to an FTP. Its fitted values have a place of their own
    // there, apart from map_w, threshold_w, vlamax and vo2max below.
    std::optional<MetabolicAnchorOut> anchored_to_ftp = std::nullopt;
    MetabolicArchetypeOut archetype;
    bool bound_hit = false;
    std::string constants_hash;
    // Separate from wprime_j, the last member: either optional can be set without the other, so
    // code that needs both must check both.
    std::optional<double> cp_w = std::nullopt;
    std::optional<std::string> created_at = std::nullopt;
    std::optional<MetabolicEconomyRefOut> economy = std::nullopt;
    // Independent of economy above, so a label can be present without a measurement and the other
    // way round.
    std::optional<std::string> economy_label = std::nullopt;
    std::optional<double> effectiveness = std::nullopt;
    std::optional<std::int64_t> effectiveness_runs = std::nullopt;
    double epcr_j = 0;
    // Members stand in alphabetical order, which puts the upper limit before the lower one.
    // Initialisers must follow this order, so an unnamed list would take the upper value first.
    double fatmax90_hi_w = 0;
    double fatmax90_lo_w = 0;
    // Absent and not 0 when there is no pace, while fatmax_w is always a number; a display has to
    // choose by testing this optional.
    std::optional<double> fatmax_pace_s_km = std::nullopt;
    double fatmax_w = 0;
    std::string fit_status;
    // A profile may have no id, so code that looks a profile up by id must handle nullopt first.
    std::optional<std::string> id = std::nullopt;
    std::string label;
    double map_w = 0;
    // Starts at 0, so check it before dividing a power by it.
    double mass_kg = 0;
    double max_relative_error = 0;
    std::string method;
    double mfo_g_h = 0;
    std::string model_version;
    std::string origin;
    double oxygen_intercept = 0;
    double oxygen_slope = 0;
    std::optional<std::string> power_source = std::nullopt;
    std::optional<std::string> power_source_label = std::nullopt;
    std::vector<MetabolicRadarAxisOut> radar;
    std::vector<MetabolicRangeOut> ranges;
    double rms_relative_error = 0;
    double scaled_jacobian_condition = 0;
    // Attempts and retained are separate optionals. A share such as 180 of 200, or 0.9, needs both
    // to be present and attempts to be above 0.
    std::optional<std::int64_t> scenarios_attempts = std::nullopt;
    std::optional<std::int64_t> scenarios_retained = std::nullopt;
    std::string sport;
    std::string tested_on;
    std::optional<double> threshold_pace_s_km = std::nullopt;
    double threshold_w = 0;
    // Carried beside threshold_w and mass_kg and not recomputed when either of them changes.
    double threshold_w_kg = 0;
    // The source for athleteTrials, which returns a copy of the recalculated profile's list, or
    // else the current one's. fitRequest takes a list of this type and keeps just the trials whose
    // accepted is true, so rejected ones can stay here.
    std::vector<MetabolicTrialOut> trials;
    double utilization = 0;
    double vlamax = 0;
    double vo2max = 0;
    double vo2max_l_min = 0;
    // An empty list is the only sign of no warnings, since the member is not optional.
    std::vector<std::string> warnings;
    std::optional<double> wprime_j = std::nullopt;

    static constexpr std::string_view schemaName = "MetabolicProfileOut";

    template <class Self = MetabolicProfileOut>
    static auto fields()
    {
        using core::json::field;
        // Pairs each key with its member by hand, in the order of the declarations. Many
        // neighbours share a type, so a key paired with the wrong double would still compile;
        // check both halves of a line when changing one.
        return std::tuple{field("anchored_to_ftp", &Self::anchored_to_ftp),
                          field("archetype", &Self::archetype),
                          field("bound_hit", &Self::bound_hit),
                          field("constants_hash", &Self::constants_hash),
                          field("cp_w", &Self::cp_w),
                          field("created_at", &Self::created_at),
                          field("economy", &Self::economy),
                          field("economy_label", &Self::economy_label),
                          field("effectiveness", &Self::effectiveness),
                          field("effectiveness_runs", &Self::effectiveness_runs),
                          field("epcr_j", &Self::epcr_j),
                          field("fatmax90_hi_w", &Self::fatmax90_hi_w),
                          field("fatmax90_lo_w", &Self::fatmax90_lo_w),
                          field("fatmax_pace_s_km", &Self::fatmax_pace_s_km),
                          field("fatmax_w", &Self::fatmax_w),
                          field("fit_status", &Self::fit_status),
                          field("id", &Self::id),
                          field("label", &Self::label),
                          field("map_w", &Self::map_w),
                          field("mass_kg", &Self::mass_kg),
                          field("max_relative_error", &Self::max_relative_error),
                          field("method", &Self::method),
                          field("mfo_g_h", &Self::mfo_g_h),
                          field("model_version", &Self::model_version),
                          field("origin", &Self::origin),
                          field("oxygen_intercept", &Self::oxygen_intercept),
                          field("oxygen_slope", &Self::oxygen_slope),
                          field("power_source", &Self::power_source),
                          field("power_source_label", &Self::power_source_label),
                          field("radar", &Self::radar),
                          field("ranges", &Self::ranges),
                          field("rms_relative_error", &Self::rms_relative_error),
                          field("scaled_jacobian_condition", &Self::scaled_jacobian_condition),
                          field("scenarios_attempts", &Self::scenarios_attempts),
                          field("scenarios_retained", &Self::scenarios_retained),
                          field("sport", &Self::sport),
                          field("tested_on", &Self::tested_on),
                          field("threshold_pace_s_km", &Self::threshold_pace_s_km),
                          field("threshold_w", &Self::threshold_w),
                          field("threshold_w_kg", &Self::threshold_w_kg),
                          field("trials", &Self::trials),
                          field("utilization", &Self::utilization),
                          field("vlamax", &Self::vlamax),
                          field("vo2max", &Self::vo2max),
                          field("vo2max_l_min", &Self::vo2max_l_min),
                          field("warnings", &Self::warnings),
                          field("wprime_j", &Self::wprime_j)};
    }

    // Compares every member, nested records and lists included. Doubles must match exactly, so
    // 250.0 and 250.0001 differ, and two profiles with the same numbers but different ids are
    // unequal.
    friend bool operator==(const MetabolicProfileOut &, const MetabolicProfileOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicProfileOut);
