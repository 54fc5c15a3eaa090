#pragma once

#include "ble/SensorSlot.h"

#include <optional>
#include <string>
#include <string_view>

namespace taldo::session {

// The athlete's stored choice for a tile: one source, or every source side
// by side. Stored as "split" or the slot's id.
struct TileChoice {
    // Absent for the split.
    std::optional<ble::SensorSlot> source;

    static TileChoice split() { return {}; }
    static TileChoice of(ble::SensorSlot slot) { return {slot}; }
    bool isSplit() const { return !source; }

    std::string text() const;
    // "split" exactly, or a slot id; nothing for any other text.
    static std::optional<TileChoice> parse(std::string_view text);

    friend bool operator==(const TileChoice &, const TileChoice &) = default;
};

} // namespace taldo::session
