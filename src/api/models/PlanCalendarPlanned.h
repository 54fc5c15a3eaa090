#pragma once

#include "api/models/PlanCompliance.h"
#include "api/models/SessionFuelOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One planned session in the calendar.
struct PlanCalendarPlanned {
    PlanCompliance compliance;
    std::string day;
    std::string delivery;
    std::optional<std::string> delivery_error = std::nullopt;
    std::string discipline;
    std::optional<double> distance_m = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    bool editable = false;
    std::optional<std::int64_t> exercises = std::nullopt;
    std::optional<SessionFuelOut> fuel = std::nullopt;
    std::optional<std::string> headline = std::nullopt;
    std::string id;
    std::optional<std::string> intervals = std::nullopt;
    bool key = false;
    std::optional<std::string> name = std::nullopt;
    bool optional = false;
    std::optional<std::string> plan_kind = std::nullopt;
    std::optional<std::string> plan_name = std::nullopt;
    std::optional<std::string> protocol_id = std::nullopt;
    std::optional<bool> recoverable = std::nullopt;
    std::string source;
    std::string sport;
    std::optional<std::string> start_time = std::nullopt;
    bool structured = false;
    std::optional<double> target_tss = std::nullopt;
    std::optional<std::string> target_tss_origin = std::nullopt;
    std::optional<std::string> tp = std::nullopt;

    static constexpr std::string_view schemaName = "PlanCalendarPlanned";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("compliance", &PlanCalendarPlanned::compliance),
                          field("day", &PlanCalendarPlanned::day),
                          field("delivery", &PlanCalendarPlanned::delivery),
                          field("delivery_error", &PlanCalendarPlanned::delivery_error),
                          field("discipline", &PlanCalendarPlanned::discipline),
                          field("distance_m", &PlanCalendarPlanned::distance_m),
                          field("duration_s", &PlanCalendarPlanned::duration_s),
                          field("editable", &PlanCalendarPlanned::editable),
                          field("exercises", &PlanCalendarPlanned::exercises),
                          field("fuel", &PlanCalendarPlanned::fuel),
                          field("headline", &PlanCalendarPlanned::headline),
                          field("id", &PlanCalendarPlanned::id),
                          field("intervals", &PlanCalendarPlanned::intervals),
                          field("key", &PlanCalendarPlanned::key),
                          field("name", &PlanCalendarPlanned::name),
                          field("optional", &PlanCalendarPlanned::optional),
                          field("plan_kind", &PlanCalendarPlanned::plan_kind),
                          field("plan_name", &PlanCalendarPlanned::plan_name),
                          field("protocol_id", &PlanCalendarPlanned::protocol_id),
                          field("recoverable", &PlanCalendarPlanned::recoverable),
                          field("source", &PlanCalendarPlanned::source),
                          field("sport", &PlanCalendarPlanned::sport),
                          field("start_time", &PlanCalendarPlanned::start_time),
                          field("structured", &PlanCalendarPlanned::structured),
                          field("target_tss", &PlanCalendarPlanned::target_tss),
                          field("target_tss_origin", &PlanCalendarPlanned::target_tss_origin),
                          field("tp", &PlanCalendarPlanned::tp)};
    }

    friend bool operator==(const PlanCalendarPlanned &, const PlanCalendarPlanned &) = default;
};

} // namespace taldo::api
