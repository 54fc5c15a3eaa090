/*
 * Summarises one planned session for display in a calendar, with its compliance record embedded by
 * value. Members without an optional wrapper have a value from the start, either empty, false or
 * that of a default-built compliance; the others start unset. The field table pairs each member
 * with its name so that the record coder can treat the whole entry, nested records included, as
 * one object.
 */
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
    // Held by value and not optional, so an entry has a compliance even before anything was done;
    // its own members then say what is known.
    PlanCompliance compliance;
    std::string day;
    std::string delivery;
    std::optional<std::string> delivery_error = std::nullopt;
    std::string discipline;
    std::optional<double> distance_m = std::nullopt;
    // A double here, while the metabolic records hold duration_s as a 64-bit integer. Moving 90.5
    // from here to one of those would drop the half.
    std::optional<double> duration_s = std::nullopt;
    bool editable = false;
    // Unset and 0 are different answers and compare unequal, so test has_value() instead of
    // comparing with 0.
    std::optional<std::int64_t> exercises = std::nullopt;
    std::optional<SessionFuelOut> fuel = std::nullopt;
    std::optional<std::string> headline = std::nullopt;
    std::string id;
    std::optional<std::string> intervals = std::nullopt;
    bool key = false;
    std::optional<std::string> name = std::nullopt;
    // This member hides the bare word optional inside the struct, so the declarations after it
    // need the std:: prefix to name the template.
    bool optional = false;
    std::optional<std::string> plan_kind = std::nullopt;
    std::optional<std::string> plan_name = std::nullopt;
    std::optional<std::string> protocol_id = std::nullopt;
    // Three states, unlike the plain flags editable, key and structured, where false is also the
    // default.
    std::optional<bool> recoverable = std::nullopt;
    std::string source;
    std::string sport;
    std::optional<std::string> start_time = std::nullopt;
    bool structured = false;
    std::optional<double> target_tss = std::nullopt;
    std::optional<std::string> target_tss_origin = std::nullopt;
    std::optional<std::string> tp = std::nullopt;

    static constexpr std::string_view schemaName = "PlanCalendarPlanned";

    template <class Self = PlanCalendarPlanned>
    static auto fields()
    {
        using core::json::field;
        // Each quoted name is separate from the member it is paired with, so renaming a member
        // leaves its name in the record unchanged. A new member needs its own entry here; without
        // one it would still be compared by operator== but be missing from this table.
        return std::tuple{field("compliance", &Self::compliance),
                          field("day", &Self::day),
                          field("delivery", &Self::delivery),
                          field("delivery_error", &Self::delivery_error),
                          field("discipline", &Self::discipline),
                          field("distance_m", &Self::distance_m),
                          field("duration_s", &Self::duration_s),
                          field("editable", &Self::editable),
                          field("exercises", &Self::exercises),
                          field("fuel", &Self::fuel),
                          field("headline", &Self::headline),
                          field("id", &Self::id),
                          field("intervals", &Self::intervals),
                          field("key", &Self::key),
                          field("name", &Self::name),
                          field("optional", &Self::optional),
                          field("plan_kind", &Self::plan_kind),
                          field("plan_name", &Self::plan_name),
                          field("protocol_id", &Self::protocol_id),
                          field("recoverable", &Self::recoverable),
                          field("source", &Self::source),
                          field("sport", &Self::sport),
                          field("start_time", &Self::start_time),
                          field("structured", &Self::structured),
                          field("target_tss", &Self::target_tss),
                          field("target_tss_origin", &Self::target_tss_origin),
                          field("tp", &Self::tp)};
    }

    friend bool operator==(const PlanCalendarPlanned &, const PlanCalendarPlanned &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanCalendarPlanned);
