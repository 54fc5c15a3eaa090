#pragma once

#include <optional>
#include <string>

namespace taldo::app {

// One labelled figure as a StatTile draws it. Without a value the tile shows
// "—" (with its unit, as the shared component does).
struct StatTileText {
    std::string label;
    std::optional<std::string> value;
    std::optional<std::string> unit;
    std::optional<std::string> note;
    friend bool operator==(const StatTileText &, const StatTileText &) = default;
};

} // namespace taldo::app
