#pragma once

#include "api/JSONValue.h"
#include "api/models/PlanEstimate.h"
#include "api/models/SessionFuelOut.h"
#include "core/support/Record.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One planned session in full.
struct PlanSession {
    std::optional<std::string> client_ref = std::nullopt;
    std::string date;
    std::optional<std::string> delivered_at = std::nullopt;
    std::string delivery;
    std::optional<std::string> delivery_error = std::nullopt;
    std::optional<std::string> description = std::nullopt;
    std::string discipline;
    std::optional<double> distance_m = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    bool editable = false;
    PlanEstimate estimate;
    std::optional<std::string> external_ref = std::nullopt;
    std::vector<std::string> files;
    std::optional<SessionFuelOut> fuel = std::nullopt;
    std::string id;
    std::optional<std::string> intervals = std::nullopt;
    bool key = false;
    std::optional<std::string> name = std::nullopt;
    bool optional = false;
    std::optional<std::string> plan_kind = std::nullopt;
    std::optional<std::string> plan_name = std::nullopt;
    std::optional<std::map<std::string, JSONValue>> prescription = std::nullopt;
    std::optional<std::string> protocol_id = std::nullopt;
    std::string source;
    std::string sport;
    std::optional<std::string> start_time = std::nullopt;
    std::optional<std::vector<std::map<std::string, JSONValue>>> strength = std::nullopt;
    std::optional<std::vector<std::map<std::string, JSONValue>>> structure = std::nullopt;
    std::optional<std::string> sub_sport = std::nullopt;
    std::optional<double> target_if = std::nullopt;
    std::optional<double> target_tss = std::nullopt;
    std::optional<std::string> tp = std::nullopt;
    std::string updated_at;

    static constexpr std::string_view schemaName = "PlanSession";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("client_ref", &PlanSession::client_ref),
                          field("date", &PlanSession::date),
                          field("delivered_at", &PlanSession::delivered_at),
                          field("delivery", &PlanSession::delivery),
                          field("delivery_error", &PlanSession::delivery_error),
                          field("description", &PlanSession::description),
                          field("discipline", &PlanSession::discipline),
                          field("distance_m", &PlanSession::distance_m),
                          field("duration_s", &PlanSession::duration_s),
                          field("editable", &PlanSession::editable),
                          field("estimate", &PlanSession::estimate),
                          field("external_ref", &PlanSession::external_ref),
                          field("files", &PlanSession::files),
                          field("fuel", &PlanSession::fuel),
                          field("id", &PlanSession::id),
                          field("intervals", &PlanSession::intervals),
                          field("key", &PlanSession::key),
                          field("name", &PlanSession::name),
                          field("optional", &PlanSession::optional),
                          field("plan_kind", &PlanSession::plan_kind),
                          field("plan_name", &PlanSession::plan_name),
                          field("prescription", &PlanSession::prescription),
                          field("protocol_id", &PlanSession::protocol_id),
                          field("source", &PlanSession::source),
                          field("sport", &PlanSession::sport),
                          field("start_time", &PlanSession::start_time),
                          field("strength", &PlanSession::strength),
                          field("structure", &PlanSession::structure),
                          field("sub_sport", &PlanSession::sub_sport),
                          field("target_if", &PlanSession::target_if),
                          field("target_tss", &PlanSession::target_tss),
                          field("tp", &PlanSession::tp),
                          field("updated_at", &PlanSession::updated_at)};
    }

    friend bool operator==(const PlanSession &, const PlanSession &) = default;
};

} // namespace taldo::api
