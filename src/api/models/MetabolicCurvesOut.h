/*
 * Carries the model's curves as parallel-looking lists of doubles that share no common point type,
 * and MetabolicOut holds the whole set as an optional.
 */
#pragma once

#include "core/support/Record.h"

#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The model's curves, ten independent lists.
struct MetabolicCurvesOut {
    // The type does not tie the lengths of these lists together. Code that walks two of them in
    // step, such as power_w with fat_g_h, must stop at the shorter one: with 5 and 4 entries,
    // index 4 exists only in the first.
    std::vector<double> cho_fraction;
    std::vector<double> cho_g_h;
    std::vector<double> clearance;
    std::vector<double> duration_s;
    std::vector<double> energy_kcal_h;
    std::vector<double> fat_g_h;
    std::vector<double> lactate_power_w;
    std::vector<double> model_power_w;
    std::vector<double> power_w;
    std::vector<double> production;

    static constexpr std::string_view schemaName = "MetabolicCurvesOut";

    template <class Self = MetabolicCurvesOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("cho_fraction", &Self::cho_fraction),
                          field("cho_g_h", &Self::cho_g_h),
                          field("clearance", &Self::clearance),
                          field("duration_s", &Self::duration_s),
                          field("energy_kcal_h", &Self::energy_kcal_h),
                          field("fat_g_h", &Self::fat_g_h),
                          field("lactate_power_w", &Self::lactate_power_w),
                          field("model_power_w", &Self::model_power_w),
                          field("power_w", &Self::power_w),
                          field("production", &Self::production)};
    }

    // Lists are equal only with the same length and the same values in the same order, and a
    // single NaN makes a record unequal even to itself.
    friend bool operator==(const MetabolicCurvesOut &, const MetabolicCurvesOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicCurvesOut);
