/*
 * Records a training stress value together with the activity it came from, and optionally the leg
 * and method.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// Training stress an activity carries from another activity or one leg of it.
struct CarriedTss {
    std::string activity_id;
    // A value of 0 is an engaged optional and so still names a leg; only nullopt means that none
    // is given. Testing the optional itself tells them apart, while value_or(0) would merge them.
    std::optional<std::int64_t> leg = std::nullopt;
    std::optional<std::string> method = std::nullopt;
    std::string source;
    double tss = 0;

    static constexpr std::string_view schemaName = "CarriedTss";

    template <class Self = CarriedTss>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id), field("leg", &Self::leg),
                          field("method", &Self::method), field("source", &Self::source),
                          field("tss", &Self::tss)};
    }

    friend bool operator==(const CarriedTss &, const CarriedTss &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CarriedTss);
