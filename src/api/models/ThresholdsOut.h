#pragma once

#include "api/models/ThresholdEntry.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The thresholds in force.
struct ThresholdsOut
{
    std::string at;
    std::vector<ThresholdEntry> items;

    static constexpr std::string_view schemaName = "ThresholdsOut";

    template <class Self = ThresholdsOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("at", &Self::at), field("items", &Self::items)};
    }

    friend bool operator==(const ThresholdsOut &, const ThresholdsOut &) = default;
};

// The entry that readers take for `metric`: the first of discipline "bike",
// else the first of any discipline; the order of `items` decides.
inline const ThresholdEntry *thresholdEntry(const ThresholdsOut &thresholds, std::string_view metric)
{
    const ThresholdEntry *any = nullptr;
    for (const auto &entry : thresholds.items) {
        if (entry.metric != metric)
            continue;
        if (entry.discipline == "bike")
            return &entry;
        if (!any)
            any = &entry;
    }
    return any;
}

// The value in force of that entry (the FTP for "ftp"). An entry without one
// gives none: neither `by_source` nor `taldo` stands in for it.
inline std::optional<ThresholdValue> thresholdInForce(const ThresholdsOut &thresholds,
                                                      std::string_view metric)
{
    const ThresholdEntry *entry = thresholdEntry(thresholds, metric);
    return entry ? entry->in_force : std::nullopt;
}

// The value in force as the launch of a library workout looks it up: entries
// without one are passed over, so the first "bike" entry that has one wins,
// else the first entry of any discipline that has one.
inline std::optional<ThresholdValue> firstThresholdInForce(const ThresholdsOut &thresholds,
                                                           std::string_view metric)
{
    std::optional<ThresholdValue> any;
    for (const auto &entry : thresholds.items) {
        if (entry.metric != metric || !entry.in_force)
            continue;
        if (entry.discipline == "bike")
            return entry.in_force;
        if (!any)
            any = entry.in_force;
    }
    return any;
}

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ThresholdsOut);
