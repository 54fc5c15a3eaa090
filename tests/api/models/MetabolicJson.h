/*
 * Builds the JSON that the metabolic tests start from, each call parsing its text anew so that a
 * test can change its own copy freely. The state embeds the protocol by calling its builder, so a
 * change to the protocol reaches the tests of both.
 */
#pragma once

#include "RecordCases.h"

// Smallest valid metabolic answers, shared by the metabolic record tests.

namespace taldo::api::testing {

// Holds just the 32 required keys; a test counts them, so an optional key added here breaks it.
// The figures agree with each other: 270 W over 70 kg gives 3.86, and 58 x 70 / 1000 gives 4.06.
inline Json metabolicProfile()
{
    return J(
        R"({"archetype":{"affinities":[],"dominant":false,"explanation":"Perfil diésel.","leading":"diesel",
                              "second":"sprinter","title":"Diésel"},
                 "bound_hit":false,"constants_hash":"c1","epcr_j":20000,"fatmax90_hi_w":190,"fatmax90_lo_w":150,
                 "fatmax_w":170,"fit_status":"ok","label":"QV-7","map_w":340,"mass_kg":70,"max_relative_error":0.04,
                 "method":"trials","mfo_g_h":36.5,"model_version":"7","origin":"qv7","oxygen_intercept":0.3,
                 "oxygen_slope":0.0105,"radar":[],"ranges":[],"rms_relative_error":0.02,
                 "scaled_jacobian_condition":12.5,"sport":"cycling","tested_on":"2024-03-05","threshold_w":270,
                 "threshold_w_kg":3.86,"trials":[],"utilization":0.8,"vlamax":0.45,"vo2max":58,
                 "vo2max_l_min":4.06,"warnings":[]})");
}

// One visit and two durations are filled in because tests address /visits/0 and /durations_s/0.
inline Json metabolicProtocol()
{
    return J(R"({"acceptance":["Esfuerzo máximo"],"citations":[],"durations_s":[180,720],"id":"qv7_metabolic",
                 "name":"QV-7","purpose":"Perfil metabólico","retest":"Cada 8 semanas","safety":[],"standardize":[],
                 "visits":[{"day_offset":0,"duration_s":180,"how_to":[],"kind":"short","name":"Visita 1",
                            "total_s":3600}]})");
}

inline Json metabolicState()
{
    Json state = J(R"({"archetypes":[],"at":"2024-03-05T10:00:00Z","note":"","recalculated_changes":[],
                       "recalculated_differs":false,"series":[],"sport":"cycling","versions":[]})");
    state["protocol"] = metabolicProtocol();
    return state;
}

inline Json metabolicTrial()
{
    return J(R"({"duration_s":180,"mean_power_w":380})");
}

} // namespace taldo::api::testing
