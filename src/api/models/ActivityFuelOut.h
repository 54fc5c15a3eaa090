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
    std::optional<double> anchor_ftp_w = std::nullopt;
    std::optional<double> cho_g = std::nullopt;
    std::optional<double> cho_g_h = std::nullopt;
    std::optional<std::string> computed_at = std::nullopt;
    std::optional<double> fat_g = std::nullopt;
    std::optional<double> fat_g_h = std::nullopt;
    std::int64_t imputed_s = 0;
    std::optional<double> kcal = std::nullopt;
    std::optional<double> kcal_h = std::nullopt;
    std::string label;
    std::vector<FuelMinuteOut> minutes;
    std::int64_t missing_s = 0;
    std::optional<std::string> origin = std::nullopt;
    bool partial = false;
    std::optional<std::string> power_source = std::nullopt;
    bool profile_after = false;
    std::optional<std::string> profile_id = std::nullopt;
    std::optional<std::string> profile_tested_on = std::nullopt;
    std::optional<std::string> reason = std::nullopt;
    std::optional<std::string> sport = std::nullopt;
    std::string status;
    std::int64_t valid_s = 0;
    std::optional<double> work_kj = std::nullopt;

    static constexpr std::string_view schemaName = "ActivityFuelOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &ActivityFuelOut::activity_id),
                          field("anchor_ftp_from", &ActivityFuelOut::anchor_ftp_from),
                          field("anchor_ftp_w", &ActivityFuelOut::anchor_ftp_w),
                          field("cho_g", &ActivityFuelOut::cho_g), field("cho_g_h", &ActivityFuelOut::cho_g_h),
                          field("computed_at", &ActivityFuelOut::computed_at),
                          field("fat_g", &ActivityFuelOut::fat_g), field("fat_g_h", &ActivityFuelOut::fat_g_h),
                          field("imputed_s", &ActivityFuelOut::imputed_s),
                          field("kcal", &ActivityFuelOut::kcal), field("kcal_h", &ActivityFuelOut::kcal_h),
                          field("label", &ActivityFuelOut::label), field("minutes", &ActivityFuelOut::minutes),
                          field("missing_s", &ActivityFuelOut::missing_s),
                          field("origin", &ActivityFuelOut::origin),
                          field("partial", &ActivityFuelOut::partial),
                          field("power_source", &ActivityFuelOut::power_source),
                          field("profile_after", &ActivityFuelOut::profile_after),
                          field("profile_id", &ActivityFuelOut::profile_id),
                          field("profile_tested_on", &ActivityFuelOut::profile_tested_on),
                          field("reason", &ActivityFuelOut::reason), field("sport", &ActivityFuelOut::sport),
                          field("status", &ActivityFuelOut::status),
                          field("valid_s", &ActivityFuelOut::valid_s),
                          field("work_kj", &ActivityFuelOut::work_kj)};
    }

    friend bool operator==(const ActivityFuelOut &, const ActivityFuelOut &) = default;
};

} // namespace taldo::api
