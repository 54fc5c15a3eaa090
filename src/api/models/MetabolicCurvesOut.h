#pragma once

#include "core/support/Record.h"

#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The model's curves, ten independent lists.
struct MetabolicCurvesOut {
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

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("cho_fraction", &MetabolicCurvesOut::cho_fraction),
                          field("cho_g_h", &MetabolicCurvesOut::cho_g_h),
                          field("clearance", &MetabolicCurvesOut::clearance),
                          field("duration_s", &MetabolicCurvesOut::duration_s),
                          field("energy_kcal_h", &MetabolicCurvesOut::energy_kcal_h),
                          field("fat_g_h", &MetabolicCurvesOut::fat_g_h),
                          field("lactate_power_w", &MetabolicCurvesOut::lactate_power_w),
                          field("model_power_w", &MetabolicCurvesOut::model_power_w),
                          field("power_w", &MetabolicCurvesOut::power_w),
                          field("production", &MetabolicCurvesOut::production)};
    }

    friend bool operator==(const MetabolicCurvesOut &, const MetabolicCurvesOut &) = default;
};

} // namespace taldo::api
