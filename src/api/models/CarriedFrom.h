#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The other activity a value of an activity was taken over from.
struct CarriedFrom {
    std::string activity_id;
    std::string source;

    static constexpr std::string_view schemaName = "CarriedFrom";

    template <class Self = CarriedFrom>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("source", &Self::source)};
    }

    friend bool operator==(const CarriedFrom &, const CarriedFrom &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CarriedFrom);
