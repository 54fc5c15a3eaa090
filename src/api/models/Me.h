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

    template <class Self = Me>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("athlete_id", &Self::athlete_id), field("role", &Self::role)};
    }

    friend bool operator==(const Me &, const Me &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::Me);
