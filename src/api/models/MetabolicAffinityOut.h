/*
 * Ties a numeric affinity to an archetype through a key, with a label and title beside it.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The athlete's affinity to one archetype.
struct MetabolicAffinityOut {
    std::string key;
    std::string label;
    std::string title;
    // Stored as given, with no range check or clamping, so code that scales a bar or percentage
    // from it must enforce its own limits.
    double value = 0;

    static constexpr std::string_view schemaName = "MetabolicAffinityOut";

    template <class Self = MetabolicAffinityOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("key", &Self::key), field("label", &Self::label),
            field("title", &Self::title), field("value", &Self::value)};
    }

    friend bool operator==(const MetabolicAffinityOut &, const MetabolicAffinityOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicAffinityOut);
