/*
 * Holds a fuel estimate as totals, hourly figures and a list of FuelMinuteOut, next to the details
 * of how it was reached. The amounts are optional and the second counts are plain integers, so an
 * estimate without results can still carry its status, reason and coverage. The type only stores
 * what it is given: it derives no total from the minutes and no hourly rate from a total.
 */
#pragma once

#include "api/models/FuelMinuteOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The server's estimate of the fuel one activity used, with its per-minute curve
// (GET "v1/metabolic/activities/<id>"). The results screen reads it.
struct ActivityFuelOut {
    std::string activity_id;
    std::optional<std::string> anchor_ftp_from = std::nullopt;
    // Optional separately from anchor_ftp_from, so a figure may come without its origin, or the
    // reverse.
    std::optional<double> anchor_ftp_w = std::nullopt;
    std::optional<double> cho_g = std::nullopt;
    // Stored beside cho_g and not worked out from it, so changing one leaves the other as it was.
    // The fat and kcal pairs behave the same way.
    std::optional<double> cho_g_h = std::nullopt;
    std::optional<std::string> computed_at = std::nullopt;
    std::optional<double> fat_g = std::nullopt;
    std::optional<double> fat_g_h = std::nullopt;
    // Starts at 0, as missing_s and valid_s do, so zero seconds and "never set" look alike.
    // Nothing here makes the three add up to the activity's duration.
    std::int64_t imputed_s = 0;
    std::optional<double> kcal = std::nullopt;
    std::optional<double> kcal_h = std::nullopt;
    std::string label;
    // Empty when there is no curve; check before taking the first or last element.
    std::vector<FuelMinuteOut> minutes;
    std::int64_t missing_s = 0;
    std::optional<std::string> origin = std::nullopt;
    bool partial = false;
    std::optional<std::string> power_source = std::nullopt;
    // A plain bool that reads false even when profile_id is empty, so look at profile_id first.
    bool profile_after = false;
    std::optional<std::string> profile_id = std::nullopt;
    std::optional<std::string> profile_tested_on = std::nullopt;
    std::optional<std::string> reason = std::nullopt;
    std::optional<std::string> sport = std::nullopt;
    std::string status;
    std::int64_t valid_s = 0;
    std::optional<double> work_kj = std::nullopt;

    static constexpr std::string_view schemaName = "ActivityFuelOut";

    template <class Self = ActivityFuelOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("anchor_ftp_from", &Self::anchor_ftp_from),
                          field("anchor_ftp_w", &Self::anchor_ftp_w),
                          field("cho_g", &Self::cho_g), field("cho_g_h", &Self::cho_g_h),
                          field("computed_at", &Self::computed_at),
                          field("fat_g", &Self::fat_g), field("fat_g_h", &Self::fat_g_h),
                          field("imputed_s", &Self::imputed_s),
                          field("kcal", &Self::kcal), field("kcal_h", &Self::kcal_h),
                          field("label", &Self::label), field("minutes", &Self::minutes),
                          field("missing_s", &Self::missing_s),
                          field("origin", &Self::origin),
                          field("partial", &Self::partial),
                          field("power_source", &Self::power_source),
                          field("profile_after", &Self::profile_after),
                          field("profile_id", &Self::profile_id),
                          field("profile_tested_on", &Self::profile_tested_on),
                          field("reason", &Self::reason), field("sport", &Self::sport),
                          field("status", &Self::status),
                          field("valid_s", &Self::valid_s),
                          field("work_kj", &Self::work_kj)};
    }

    // Includes computed_at, so two estimates with the same figures but different computation times
    // are unequal.
    friend bool operator==(const ActivityFuelOut &, const ActivityFuelOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ActivityFuelOut);
