#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One note on a done session.
struct SessionNote {
    std::string activity_id;
    std::optional<std::string> at = std::nullopt;
    bool carried = false;
    bool coach = false;
    std::string source;
    std::string text;

    static constexpr std::string_view schemaName = "SessionNote";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &SessionNote::activity_id), field("at", &SessionNote::at),
                          field("carried", &SessionNote::carried), field("coach", &SessionNote::coach),
                          field("source", &SessionNote::source), field("text", &SessionNote::text)};
    }

    friend bool operator==(const SessionNote &, const SessionNote &) = default;
};

} // namespace taldo::api
