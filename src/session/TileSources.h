#pragma once

#include "ble/SensorSlot.h"
#include "session/Channel.h"
#include "session/PowerSource.h"
#include "session/Primary.h"
#include "session/SensorView.h"
#include "session/TileChoice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::session {

// What a cockpit tile offers and shows of its sources, how a tap cycles
// through them, and the Spanish names of the sources.
struct TileSources {
    TileSources() = delete;

    // What a tile shows: all values side by side, or one.
    struct Shown {
        bool split = false;
        std::vector<SourceValue> values;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    // "Revavez", "Pulso", "Medidor", … with the index from the second slot on.
    static std::string kindName(ble::SensorSlot slot);
    // The label as it is for straps, meters and temperatures; the trainer and
    // cadence sensors are named by their kind, then the trimmed label.
    static std::string sourceName(ble::SensorSlot slot, std::string_view label);
    static std::optional<ble::SensorSlot> primarySource(Channel channel, const std::vector<ble::SensorSlot> &sources,
                                                        const Primary &primary, PowerSource rule);
    // The sources in slot order, the active one (or else the primary) first.
    static std::vector<SourceValue> cycleOrder(Channel channel, const std::vector<SourceValue> &sources,
                                               const Primary &primary, PowerSource rule,
                                               const std::optional<std::string> &active);
    static Shown shown(const std::vector<SourceValue> &values, const std::optional<TileChoice> &choice);
    // The choice after a tap: A → B → … → split → A; nothing with fewer than two values.
    static std::optional<TileChoice> nextChoice(const std::vector<SourceValue> &values,
                                                const std::optional<TileChoice> &choice);
    // The name of the source whose value is recorded for the tile.
    static std::optional<std::string> recordedName(const std::optional<ble::SensorSlot> &active,
                                                   const std::vector<SourceValue> &sources,
                                                   const std::vector<SensorView> &sensors);
};

} // namespace taldo::session
