/*
 * Carries the virtual road's parameters as one plain value that can be compared and coded as a
 * record. Each number starts at zero until it is set, and fields() pairs each member with its
 * name.
 */
#pragma once

#include "core/support/Record.h"

#include <tuple>

namespace taldo::core {

// The five numbers of the virtual-road model.
struct RoadParams {
    double mass_kg = 0;
    double cda_m2 = 0;
    double crr = 0;
    double eta = 0;
    double rho = 0;

    template <class Self = RoadParams>
    static auto fields()
    {
        return std::tuple{json::field("mass_kg", &Self::mass_kg), json::field("cda_m2", &Self::cda_m2),
                          json::field("crr", &Self::crr), json::field("eta", &Self::eta),
                          json::field("rho", &Self::rho)};
    }
    friend bool operator==(const RoadParams &, const RoadParams &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::RoadParams);
