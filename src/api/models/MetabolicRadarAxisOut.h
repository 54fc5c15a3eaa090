#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One axis of a profile's radar.
struct MetabolicRadarAxisOut {
    double hi = 0;
    std::string key;
    std::string label;
    double lo = 0;
    double norm = 0;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "MetabolicRadarAxisOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("hi", &MetabolicRadarAxisOut::hi),       field("key", &MetabolicRadarAxisOut::key),
            field("label", &MetabolicRadarAxisOut::label), field("lo", &MetabolicRadarAxisOut::lo),
            field("norm", &MetabolicRadarAxisOut::norm),   field("unit", &MetabolicRadarAxisOut::unit),
            field("value", &MetabolicRadarAxisOut::value)};
    }

    friend bool operator==(const MetabolicRadarAxisOut &, const MetabolicRadarAxisOut &) = default;
};

} // namespace taldo::api
