/*
 * Combines the facts of one calendar session with three optional nested records for brick, fuel
 * and stimulus. The members are the data, and fields() is the table that links them to JSON keys.
 * Adding a member therefore takes two edits: the declaration and its entry in fields(). Equality
 * picks up the new member by itself, so a forgotten entry does not show there.
 */
#pragma once

#include "api/models/BrickOut.h"
#include "api/models/DoneFuelOut.h"
#include "api/models/StimulusOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One done session in the calendar.
struct CalendarSession {
    std::optional<BrickOut> brick = std::nullopt;
    // DoneFuelOut has an optional stimulus of its own, separate from the one further down in this
    // struct. Nothing here keeps the two in step.
    std::optional<DoneFuelOut> carbs = std::nullopt;
    std::string day;
    std::string discipline;
    std::optional<double> distance_m = std::nullopt;
    double duration_s = 0;
    std::int64_t findings = 0;
    std::string id;
    bool indoor = false;
    std::optional<double> intensity_factor = std::nullopt;
    // The trailing underscore exists only on the C++ side. fields() must go on passing "long" as
    // the key, so renaming the member must not change that string.
    bool long_ = false; // key "long", a keyword in C++
    std::optional<std::string> name = std::nullopt;
    std::optional<std::string> planned_id = std::nullopt;
    std::string source;
    std::string sport;
    std::string start_time;
    std::optional<StimulusOut> stimulus = std::nullopt;
    std::optional<std::string> sub_sport = std::nullopt;
    // A session without a score differs from one that scored zero: nullopt and 0.0 compare
    // unequal. Test for a value before reading, since dereferencing an empty optional is undefined
    // behaviour.
    std::optional<double> tss = std::nullopt;
    std::optional<std::string> tss_method = std::nullopt;

    static constexpr std::string_view schemaName = "CalendarSession";

    template <class Self = CalendarSession>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("brick", &Self::brick),
                          field("carbs", &Self::carbs),
                          field("day", &Self::day),
                          field("discipline", &Self::discipline),
                          field("distance_m", &Self::distance_m),
                          field("duration_s", &Self::duration_s),
                          field("findings", &Self::findings),
                          field("id", &Self::id),
                          field("indoor", &Self::indoor),
                          field("intensity_factor", &Self::intensity_factor),
                          field("long", &Self::long_),
                          field("name", &Self::name),
                          field("planned_id", &Self::planned_id),
                          field("source", &Self::source),
                          field("sport", &Self::sport),
                          field("start_time", &Self::start_time),
                          field("stimulus", &Self::stimulus),
                          field("sub_sport", &Self::sub_sport),
                          field("tss", &Self::tss),
                          field("tss_method", &Self::tss_method)};
    }

    friend bool operator==(const CalendarSession &, const CalendarSession &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalendarSession);
