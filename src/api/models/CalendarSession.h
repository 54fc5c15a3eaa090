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
    std::optional<DoneFuelOut> carbs = std::nullopt;
    std::string day;
    std::string discipline;
    std::optional<double> distance_m = std::nullopt;
    double duration_s = 0;
    std::int64_t findings = 0;
    std::string id;
    bool indoor = false;
    std::optional<double> intensity_factor = std::nullopt;
    bool long_ = false; // key "long", a keyword in C++
    std::optional<std::string> name = std::nullopt;
    std::optional<std::string> planned_id = std::nullopt;
    std::string source;
    std::string sport;
    std::string start_time;
    std::optional<StimulusOut> stimulus = std::nullopt;
    std::optional<std::string> sub_sport = std::nullopt;
    std::optional<double> tss = std::nullopt;
    std::optional<std::string> tss_method = std::nullopt;

    static constexpr std::string_view schemaName = "CalendarSession";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("brick", &CalendarSession::brick),
                          field("carbs", &CalendarSession::carbs),
                          field("day", &CalendarSession::day),
                          field("discipline", &CalendarSession::discipline),
                          field("distance_m", &CalendarSession::distance_m),
                          field("duration_s", &CalendarSession::duration_s),
                          field("findings", &CalendarSession::findings),
                          field("id", &CalendarSession::id),
                          field("indoor", &CalendarSession::indoor),
                          field("intensity_factor", &CalendarSession::intensity_factor),
                          field("long", &CalendarSession::long_),
                          field("name", &CalendarSession::name),
                          field("planned_id", &CalendarSession::planned_id),
                          field("source", &CalendarSession::source),
                          field("sport", &CalendarSession::sport),
                          field("start_time", &CalendarSession::start_time),
                          field("stimulus", &CalendarSession::stimulus),
                          field("sub_sport", &CalendarSession::sub_sport),
                          field("tss", &CalendarSession::tss),
                          field("tss_method", &CalendarSession::tss_method)};
    }

    friend bool operator==(const CalendarSession &, const CalendarSession &) = default;
};

} // namespace taldo::api
