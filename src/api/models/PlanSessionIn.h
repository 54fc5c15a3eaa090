/*
 * Carries the details a caller gives for a new planned session. The date, name and sport are plain
 * strings, so they are part of the value from the start, while the rest is optional and starts
 * unset. The caller fills the members in, and the field table then exposes them to the record
 * coder.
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

// A planned session to create.
struct PlanSessionIn {
    // Starts empty, like name and sport, so the caller has to fill in all three to describe a
    // session.
    std::string date;
    std::optional<std::string> delivery = std::nullopt;
    std::optional<std::string> description = std::nullopt;
    std::optional<double> distance_m = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    // Unset differs from false, so a caller can leave the choice open; in PlanSession the same
    // member is a plain bool.
    std::optional<bool> key = std::nullopt;
    std::string name;
    std::string sport;
    std::optional<std::string> start_time = std::nullopt;
    std::optional<std::vector<std::map<std::string, JSONValue>>> strength = std::nullopt;
    // An outer list of maps, so the steps keep the order given while the keys inside each one are
    // sorted.
    std::optional<std::vector<std::map<std::string, JSONValue>>> structure = std::nullopt;
    std::optional<std::string> sub_sport = std::nullopt;

    static constexpr std::string_view schemaName = "PlanSessionIn";

    template <class Self = PlanSessionIn>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("date", &Self::date),
                          field("delivery", &Self::delivery),
                          field("description", &Self::description),
                          field("distance_m", &Self::distance_m),
                          field("duration_s", &Self::duration_s),
                          field("key", &Self::key),
                          field("name", &Self::name),
                          field("sport", &Self::sport),
                          field("start_time", &Self::start_time),
                          field("strength", &Self::strength),
                          field("structure", &Self::structure),
                          field("sub_sport", &Self::sub_sport)};
    }

    friend bool operator==(const PlanSessionIn &, const PlanSessionIn &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanSessionIn);
