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
    double value = 0;

    static constexpr std::string_view schemaName = "MetabolicAffinityOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("key", &MetabolicAffinityOut::key), field("label", &MetabolicAffinityOut::label),
            field("title", &MetabolicAffinityOut::title), field("value", &MetabolicAffinityOut::value)};
    }

    friend bool operator==(const MetabolicAffinityOut &, const MetabolicAffinityOut &) = default;
};

} // namespace taldo::api
