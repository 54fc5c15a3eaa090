/*
 * Records the slope of an economy measurement with its date and source, and a profile without such
 * a measurement leaves its optional economy member empty.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The economy measurement a profile refers to.
struct MetabolicEconomyRefOut {
    // Can be absent while the rest of the record is filled in, so a missing id does not mean that
    // there is no measurement.
    std::optional<std::string> id = std::nullopt;
    std::string measured_on;
    double slope = 0;
    std::string source;

    static constexpr std::string_view schemaName = "MetabolicEconomyRefOut";

    template <class Self = MetabolicEconomyRefOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &Self::id),
                          field("measured_on", &Self::measured_on),
                          field("slope", &Self::slope),
                          field("source", &Self::source)};
    }

    friend bool operator==(const MetabolicEconomyRefOut &, const MetabolicEconomyRefOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicEconomyRefOut);
