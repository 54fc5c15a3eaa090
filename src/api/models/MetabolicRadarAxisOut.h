/*
 * Gives a radar axis its value, limits and normalised position with the text to show, and
 * MetabolicProfileOut lists the axes in radar.
 */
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
    // Held apart from value, lo and hi and not derived from them here, so a change to any of those
    // leaves this number as it was.
    double norm = 0;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "MetabolicRadarAxisOut";

    template <class Self = MetabolicRadarAxisOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("hi", &Self::hi),       field("key", &Self::key),
            field("label", &Self::label), field("lo", &Self::lo),
            field("norm", &Self::norm),   field("unit", &Self::unit),
            field("value", &Self::value)};
    }

    friend bool operator==(const MetabolicRadarAxisOut &, const MetabolicRadarAxisOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicRadarAxisOut);
