/*
 * Sets a quantity's current and new values side by side with a key, label and unit, and
 * MetabolicOut lists these records in recalculated_changes.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One quantity that the recalculated profile changes.
struct MetabolicChangeOut {
    double current = 0;
    // Stored as a value of its own and not computed from current and new_, so code that alters
    // either of them must set this too.
    double delta = 0;
    std::string key;
    std::string label;
    double new_ = 0; // key "new", a keyword in C++
    std::string unit;

    static constexpr std::string_view schemaName = "MetabolicChangeOut";

    template <class Self = MetabolicChangeOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("current", &Self::current), field("delta", &Self::delta),
            field("key", &Self::key),         field("label", &Self::label),
            field("new", &Self::new_),        field("unit", &Self::unit)};
    }

    friend bool operator==(const MetabolicChangeOut &, const MetabolicChangeOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicChangeOut);
