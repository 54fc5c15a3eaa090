/*
 * Holds one calendar note as plain text members and one flag, with a field table for the record
 * coder. The id, date, title, source and update time are plain strings that start empty, while the
 * body, the references and the delivery details can be unset.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A note in the calendar.
struct PlanNote {
    // Unset and an empty body are different states, so a reader that treats them alike has to test
    // for both.
    std::optional<std::string> body = std::nullopt;
    std::optional<std::string> client_ref = std::nullopt;
    std::string date;
    std::optional<std::string> delivery_error = std::nullopt;
    // False by default, so a note is not marked editable until the flag is set.
    bool editable = false;
    std::string id;
    std::optional<std::string> session_id = std::nullopt;
    std::string source;
    std::string title;
    std::optional<std::string> tp = std::nullopt;
    std::string updated_at;

    static constexpr std::string_view schemaName = "PlanNote";

    template <class Self = PlanNote>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("body", &Self::body),
                          field("client_ref", &Self::client_ref),
                          field("date", &Self::date),
                          field("delivery_error", &Self::delivery_error),
                          field("editable", &Self::editable),
                          field("id", &Self::id),
                          field("session_id", &Self::session_id),
                          field("source", &Self::source),
                          field("title", &Self::title),
                          field("tp", &Self::tp),
                          field("updated_at", &Self::updated_at)};
    }

    // The update time takes part, so two notes with the same content but different updated_at
    // values are unequal.
    friend bool operator==(const PlanNote &, const PlanNote &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanNote);
