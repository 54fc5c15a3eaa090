/*
 * Describes a partial change by making each member optional, so the value itself records which
 * parts are to change. It has the same members as PlanSessionIn, but date, name and sport can be
 * unset here as well. A caller starts from a default-built patch and sets only what should differ.
 */
#pragma once

#include "api/JSONValue.h"
#include "core/support/Record.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// A change to a planned session. Only the fields that are set are sent, so a patch
// cannot ask the server to empty a field; one with nothing set encodes to {}.
struct PlanSessionPatch {
    std::optional<std::string> date = std::nullopt;
    std::optional<std::string> delivery = std::nullopt;
    std::optional<std::string> description = std::nullopt;
    std::optional<double> distance_m = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    // Setting false is a real change and differs from leaving the member unset: the first is sent,
    // the second is left out.
    std::optional<bool> key = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<std::string> sport = std::nullopt;
    std::optional<std::string> start_time = std::nullopt;
    std::optional<std::vector<std::map<std::string, JSONValue>>> strength = std::nullopt;
    // The list is set as a whole, with no way here to address a single step, so a caller changing
    // one step supplies the full list.
    std::optional<std::vector<std::map<std::string, JSONValue>>> structure = std::nullopt;
    std::optional<std::string> sub_sport = std::nullopt;

    static constexpr std::string_view schemaName = "PlanSessionPatch";

    // A plain function rather than a template with Self, so the member pointers are checked as
    // soon as the header is compiled.
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("date", &PlanSessionPatch::date),
                          field("delivery", &PlanSessionPatch::delivery),
                          field("description", &PlanSessionPatch::description),
                          field("distance_m", &PlanSessionPatch::distance_m),
                          field("duration_s", &PlanSessionPatch::duration_s),
                          field("key", &PlanSessionPatch::key),
                          field("name", &PlanSessionPatch::name),
                          field("sport", &PlanSessionPatch::sport),
                          field("start_time", &PlanSessionPatch::start_time),
                          field("strength", &PlanSessionPatch::strength),
                          field("structure", &PlanSessionPatch::structure),
                          field("sub_sport", &PlanSessionPatch::sub_sport)};
    }

    // Equality compares the changes, not their effect, so a patch that sets key to false differs
    // from an empty one.
    friend bool operator==(const PlanSessionPatch &, const PlanSessionPatch &) = default;
};

} // namespace taldo::api
