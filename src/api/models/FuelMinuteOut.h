/*
 * Represents a point on a fuel curve: a minute index with three readings that may each be missing.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One minute of the fuel curve of an activity.
struct FuelMinuteOut {
    std::optional<double> cho_g_h = std::nullopt;
    std::optional<double> fat_g_h = std::nullopt;
    // The one member that is not optional, so a point keeps its position even without readings. A
    // gap in the curve can then be drawn as a gap and not as zero.
    std::int64_t minute = 0;
    std::optional<double> power_w = std::nullopt;

    static constexpr std::string_view schemaName = "FuelMinuteOut";

    template <class Self = FuelMinuteOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("cho_g_h", &Self::cho_g_h), field("fat_g_h", &Self::fat_g_h),
                          field("minute", &Self::minute), field("power_w", &Self::power_w)};
    }

    friend bool operator==(const FuelMinuteOut &, const FuelMinuteOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::FuelMinuteOut);
