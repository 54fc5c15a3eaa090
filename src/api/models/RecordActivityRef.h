/*
 * Points from a personal-record mark to an activity by id, with the leg, the method and an
 * optional start and duration; RecordMark holds it as an optional.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The activity in which a personal-record mark was set.
struct RecordActivityRef {
    // Optional, as start_s is, and 0 is a value of its own, so use has_value() and not a
    // comparison with 0 to see whether it was given.
    std::optional<double> duration_s = std::nullopt;
    std::string id;
    std::int64_t leg = 0;
    std::string method;
    std::string source;
    std::string sport;
    // A number, apart from start_time, which is a string; filling one does not fill the other.
    std::optional<double> start_s = std::nullopt;
    std::string start_time;

    static constexpr std::string_view schemaName = "RecordActivityRef";

    template <class Self = RecordActivityRef>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("duration_s", &Self::duration_s),
                          field("id", &Self::id), field("leg", &Self::leg),
                          field("method", &Self::method),
                          field("source", &Self::source),
                          field("sport", &Self::sport),
                          field("start_s", &Self::start_s),
                          field("start_time", &Self::start_time)};
    }

    friend bool operator==(const RecordActivityRef &, const RecordActivityRef &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::RecordActivityRef);
