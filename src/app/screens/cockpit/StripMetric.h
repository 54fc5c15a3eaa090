#pragma once

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// One secondary figure of the metric strip, formatted by the ride screen.
struct StripMetric {
    std::string label{};
    std::optional<std::string> value{};
    std::optional<std::string> unit{};
    std::optional<std::string> detail{};
    bool detailDroppable = false;
    std::optional<std::string> note{};
    std::optional<std::vector<std::string>> info{};

    friend bool operator==(const StripMetric &, const StripMetric &) = default;
};

// One way of laying the strip out, from roomy to compact.
struct StripVariant {
    double labelScale = 1;
    bool droppableDetails = true;
    double padding = 10;

    static const std::vector<StripVariant> &all();

    friend bool operator==(const StripVariant &, const StripVariant &) = default;
};

inline const std::vector<StripVariant> &StripVariant::all()
{
    static const std::vector<StripVariant> variants{
        {1.0, true, 10}, {1.0, false, 10}, {0.85, false, 10}, {0.85, false, 6}, {0.7, false, 6}};
    return variants;
}

} // namespace taldo::app
