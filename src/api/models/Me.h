#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The signed-in athlete as the server knows them (GET "v1/me").
struct Me {
    std::string athlete_id;
    std::string role;

    static constexpr std::string_view schemaName = "Me";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("athlete_id", &Me::athlete_id), field("role", &Me::role)};
    }

    friend bool operator==(const Me &, const Me &) = default;
};

} // namespace taldo::api
