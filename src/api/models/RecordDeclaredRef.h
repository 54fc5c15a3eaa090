/*
 * Describes a mark the athlete declared, by id and creation time with an optional day and event;
 * RecordMark holds it as an optional beside the activity.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A personal-record mark the athlete declared.
struct RecordDeclaredRef {
    // Can be absent, while created_at cannot; the two are separate, so do not read one for the
    // other.
    std::optional<std::string> achieved_on = std::nullopt;
    std::string created_at;
    std::optional<std::string> event = std::nullopt;
    std::string id;

    static constexpr std::string_view schemaName = "RecordDeclaredRef";

    template <class Self = RecordDeclaredRef>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("achieved_on", &Self::achieved_on),
                          field("created_at", &Self::created_at),
                          field("event", &Self::event), field("id", &Self::id)};
    }

    friend bool operator==(const RecordDeclaredRef &, const RecordDeclaredRef &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::RecordDeclaredRef);
