/*
 * Holds the full form of one planned session, from its date and sport to its estimate, files and
 * fuelling. Parts with a fixed shape are typed records, while the prescription, strength and
 * structure are maps from names to JSON values, so their content can vary without a change to this
 * type. Everything is owned by value, so a copy of a session is independent of the original as far
 * as its strings, lists and maps go. The field table offers all of it to the record coder as one
 * object.
 */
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
    // The estimate has a duration_s and a distance_m as well. They are separate members, and
    // nothing here keeps the two pairs equal.
    std::optional<double> duration_s = std::nullopt;
    bool editable = false;
    // Not optional, so a session has an estimate object even when none of its figures are set;
    // check the figures, not the object.
    PlanEstimate estimate;
    std::optional<std::string> external_ref = std::nullopt;
    std::vector<std::string> files;
    std::optional<SessionFuelOut> fuel = std::nullopt;
    std::string id;
    std::optional<std::string> intervals = std::nullopt;
    bool key = false;
    std::optional<std::string> name = std::nullopt;
    // Inside the struct this name hides the bare word optional, so the later declarations have to
    // write std::optional in full.
    bool optional = false;
    std::optional<std::string> plan_kind = std::nullopt;
    std::optional<std::string> plan_name = std::nullopt;
    // A std::map keeps its keys sorted and holds one value for each key. The order in which keys
    // were inserted is therefore lost, and does not affect equality.
    std::optional<std::map<std::string, JSONValue>> prescription = std::nullopt;
    std::optional<std::string> protocol_id = std::nullopt;
    std::string source;
    std::string sport;
    std::optional<std::string> start_time = std::nullopt;
    std::optional<std::vector<std::map<std::string, JSONValue>>> strength = std::nullopt;
    // Three states: unset, an empty list, and a list of maps. The order of the list counts, so the
    // same two maps swapped make the sessions unequal.
    std::optional<std::vector<std::map<std::string, JSONValue>>> structure = std::nullopt;
    std::optional<std::string> sub_sport = std::nullopt;
    std::optional<double> target_if = std::nullopt;
    // Separate from estimate.tss, which has its own optional, so either can be set without the
    // other.
    std::optional<double> target_tss = std::nullopt;
    std::optional<std::string> tp = std::nullopt;
    std::string updated_at;

    static constexpr std::string_view schemaName = "PlanSession";

    template <class Self = PlanSession>
    static auto fields()
    {
        using core::json::field;
        // The entries pair a name with a pointer to a member, not with a value, so the table needs
        // no session object and can serve both reading and writing.
        return std::tuple{field("client_ref", &Self::client_ref),
                          field("date", &Self::date),
                          field("delivered_at", &Self::delivered_at),
                          field("delivery", &Self::delivery),
                          field("delivery_error", &Self::delivery_error),
                          field("description", &Self::description),
                          field("discipline", &Self::discipline),
                          field("distance_m", &Self::distance_m),
                          field("duration_s", &Self::duration_s),
                          field("editable", &Self::editable),
                          field("estimate", &Self::estimate),
                          field("external_ref", &Self::external_ref),
                          field("files", &Self::files),
                          field("fuel", &Self::fuel),
                          field("id", &Self::id),
                          field("intervals", &Self::intervals),
                          field("key", &Self::key),
                          field("name", &Self::name),
                          field("optional", &Self::optional),
                          field("plan_kind", &Self::plan_kind),
                          field("plan_name", &Self::plan_name),
                          field("prescription", &Self::prescription),
                          field("protocol_id", &Self::protocol_id),
                          field("source", &Self::source),
                          field("sport", &Self::sport),
                          field("start_time", &Self::start_time),
                          field("strength", &Self::strength),
                          field("structure", &Self::structure),
                          field("sub_sport", &Self::sub_sport),
                          field("target_if", &Self::target_if),
                          field("target_tss", &Self::target_tss),
                          field("tp", &Self::tp),
                          field("updated_at", &Self::updated_at)};
    }

    // The defaulted comparison covers the nested records and maps too, so it needs a usable
    // operator== on each member type, JSONValue included; without one it would be defined as
    // deleted.
    friend bool operator==(const PlanSession &, const PlanSession &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanSession);
