#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A note in the calendar.
struct PlanNote {
    std::optional<std::string> body = std::nullopt;
    std::optional<std::string> client_ref = std::nullopt;
    std::string date;
    std::optional<std::string> delivery_error = std::nullopt;
    bool editable = false;
    std::string id;
    std::optional<std::string> session_id = std::nullopt;
    std::string source;
    std::string title;
    std::optional<std::string> tp = std::nullopt;
    std::string updated_at;

    static constexpr std::string_view schemaName = "PlanNote";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("body", &PlanNote::body),
                          field("client_ref", &PlanNote::client_ref),
                          field("date", &PlanNote::date),
                          field("delivery_error", &PlanNote::delivery_error),
                          field("editable", &PlanNote::editable),
                          field("id", &PlanNote::id),
                          field("session_id", &PlanNote::session_id),
                          field("source", &PlanNote::source),
                          field("title", &PlanNote::title),
                          field("tp", &PlanNote::tp),
                          field("updated_at", &PlanNote::updated_at)};
    }

    friend bool operator==(const PlanNote &, const PlanNote &) = default;
};

} // namespace taldo::api
