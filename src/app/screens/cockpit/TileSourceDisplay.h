#pragma once

#include "ble/SensorSlot.h"
#include "session/Channel.h"
#include "session/Snapshot.h"
#include "session/TileChoice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace taldo::app {

// What a power, cadence or heart-rate tile shows, from the snapshot and the
// athlete's stored choice: the recorded figure, one chosen source, or every
// source side by side; the source text with its "⇄ " when a tap can cycle.
struct TileSourceDisplay {
    struct Chosen {
        std::optional<std::int64_t> value;
        friend bool operator==(const Chosen &, const Chosen &) = default;
    };
    struct Split {
        std::vector<session::SourceValue> values;
        friend bool operator==(const Split &, const Split &) = default;
    };
    struct Recorded {
        friend bool operator==(const Recorded &, const Recorded &) = default;
    };
    using Figure = std::variant<Chosen, Split, Recorded>;

    Figure figure = Recorded{};
    std::optional<ble::SensorSlot> slot{};
    std::optional<std::string> text{};
    bool backup = false;
    bool cycles = false;

    static TileSourceDisplay make(session::Channel channel, const session::Snapshot &snapshot,
                                  const std::optional<session::TileChoice> &choice);

    friend bool operator==(const TileSourceDisplay &, const TileSourceDisplay &) = default;
};

} // namespace taldo::app
