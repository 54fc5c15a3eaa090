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
    std::optional<double> duration_s = std::nullopt;
    std::string id;
    std::int64_t leg = 0;
    std::string method;
    std::string source;
    std::string sport;
    std::optional<double> start_s = std::nullopt;
    std::string start_time;

    static constexpr std::string_view schemaName = "RecordActivityRef";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("duration_s", &RecordActivityRef::duration_s),
                          field("id", &RecordActivityRef::id), field("leg", &RecordActivityRef::leg),
                          field("method", &RecordActivityRef::method),
                          field("source", &RecordActivityRef::source),
                          field("sport", &RecordActivityRef::sport),
                          field("start_s", &RecordActivityRef::start_s),
                          field("start_time", &RecordActivityRef::start_time)};
    }

    friend bool operator==(const RecordActivityRef &, const RecordActivityRef &) = default;
};

} // namespace taldo::api
