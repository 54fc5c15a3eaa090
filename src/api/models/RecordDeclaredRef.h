#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A personal-record mark the athlete declared.
struct RecordDeclaredRef {
    std::optional<std::string> achieved_on = std::nullopt;
    std::string created_at;
    std::optional<std::string> event = std::nullopt;
    std::string id;

    static constexpr std::string_view schemaName = "RecordDeclaredRef";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("achieved_on", &RecordDeclaredRef::achieved_on),
                          field("created_at", &RecordDeclaredRef::created_at),
                          field("event", &RecordDeclaredRef::event), field("id", &RecordDeclaredRef::id)};
    }

    friend bool operator==(const RecordDeclaredRef &, const RecordDeclaredRef &) = default;
};

} // namespace taldo::api
