#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One quantity that the recalculated profile changes.
struct MetabolicChangeOut {
    double current = 0;
    double delta = 0;
    std::string key;
    std::string label;
    double new_ = 0; // key "new", a keyword in C++
    std::string unit;

    static constexpr std::string_view schemaName = "MetabolicChangeOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("current", &MetabolicChangeOut::current), field("delta", &MetabolicChangeOut::delta),
            field("key", &MetabolicChangeOut::key),         field("label", &MetabolicChangeOut::label),
            field("new", &MetabolicChangeOut::new_),        field("unit", &MetabolicChangeOut::unit)};
    }

    friend bool operator==(const MetabolicChangeOut &, const MetabolicChangeOut &) = default;
};

} // namespace taldo::api
