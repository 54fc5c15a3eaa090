#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The economy measurement a profile refers to.
struct MetabolicEconomyRefOut {
    std::optional<std::string> id = std::nullopt;
    std::string measured_on;
    double slope = 0;
    std::string source;

    static constexpr std::string_view schemaName = "MetabolicEconomyRefOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &MetabolicEconomyRefOut::id),
                          field("measured_on", &MetabolicEconomyRefOut::measured_on),
                          field("slope", &MetabolicEconomyRefOut::slope),
                          field("source", &MetabolicEconomyRefOut::source)};
    }

    friend bool operator==(const MetabolicEconomyRefOut &, const MetabolicEconomyRefOut &) = default;
};

} // namespace taldo::api
