#pragma once

#include <optional>
#include <string>

namespace taldo::session {

// One entry of the cockpit's metric strip.
struct StripItem {
    std::string label;
    // The figure as shown; absent without a reading.
    std::optional<std::string> value{};
    std::string unit;
    // The small line under the value.
    std::optional<std::string> note{};

    friend bool operator==(const StripItem &, const StripItem &) = default;
};

} // namespace taldo::session
